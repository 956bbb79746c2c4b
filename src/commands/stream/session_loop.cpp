#include "commands/stream/session_loop.hpp"

#include <boost/asio/bind_executor.hpp>
#include <memory>
#include <variant>
#include <vector>

#include "commands/stream/exit_signal.hpp"
#include "commands/stream/stream_events.hpp"
#include "core/log/log.hpp"
#include "core/runtime/abort.hpp"
#include "core/runtime/runtime.hpp"
#include "error_log/error_log.hpp"

namespace quindarex {

namespace {

namespace ss = quindarex_sdk::stream;
namespace server = stream_protocol::server;
using ss::SessionCommand;
using ss::SessionEvent;
using ss::StreamConnectionStatus;
using stream_protocol::ServerMessage;

// What one pass of the loop takes: the three sources merged into one queue by small helper tasks, so that a
// wait never has to be cancelled (a cancelled wait could drop a message that had already arrived).
struct StatusItem {
    StreamConnectionStatus status;
};
struct EventItem {
    bool ended = false;  // the worker has ended; otherwise an event waits (see LoopShared::taken)
};
struct CommandItem {
    std::optional<SessionCommand> command;  // none: the command queue is closed
};
using LoopItem = std::variant<StatusItem, EventItem, CommandItem>;

// The helpers die with the loop, an abort included, so nothing keeps the session (and its connection) alive.
struct HelperTasks {
    std::vector<AbortHandle> handles;
    HelperTasks() = default;
    HelperTasks(const HelperTasks&) = delete;
    HelperTasks& operator=(const HelperTasks&) = delete;
    ~HelperTasks() {
        for (auto& h : handles) h.abort();
    }
};

Task<void> pump_status(QueueReceiver<StreamConnectionStatus> rx, QueueSender<LoopItem> out) {
    for (;;) {
        std::optional<StreamConnectionStatus> s = co_await rx.recv();
        if (!s) co_return;  // a closed status source simply stops yielding
        out.try_send(StatusItem{*s});
    }
}

Task<void> pump_commands(QueueReceiver<SessionCommand> rx, QueueSender<LoopItem> out) {
    for (;;) {
        std::optional<SessionCommand> c = co_await rx.recv();
        const bool closed = !c.has_value();
        out.try_send(CommandItem{std::move(c)});
        if (closed) co_return;
    }
}

void diag(log::Level level, const std::string& text) { log::event(level, "stream_session", {{"message", text}}); }

struct LoopEnv {
    platform::App* app;
    tls::HttpClient* http;
    SharedStatePtr state;
    Executor ex;

    void emit(const char* event, std::string payload) const {
        if (app) app->emit(event, std::move(payload));
    }
};

Task<void> handle_stream_error(const LoopEnv& env, const server::Error& e) {
    diag(log::Level::error, "Stream error [" + e.code + "]: " + e.message);
    co_await error_log::append("stream", "[" + e.code + "] " + e.message, e.code);
    env.emit(event::kStreamError, stream_error_payload(e));
}

Task<void> handle_position_opened(const LoopEnv& env, const SessionEvent& ev) {
    const auto* m = std::get_if<server::PositionOpened>(&ev.message);
    if (!m || !ev.handle) co_return;
    PositionInfo info = position_info_from(*ev.handle, *m);
    auto payload = write_position_opened(info);
    {
        auto st = co_await env.state->lock();
        st->positions.insert_or_assign(info.position_id, std::move(info));
    }
    env.emit(event::kPositionOpened, std::move(payload));
}

Task<void> handle_position_closed(const LoopEnv& env, const SessionEvent& ev) {
    const auto* m = std::get_if<server::PositionClosed>(&ev.message);
    if (!m) co_return;
    const std::uint64_t id = ev.handle ? ev.handle->position_id : 0;
    if (id != 0) {
        auto st = co_await env.state->lock();
        st->positions.erase(id);
    }
    env.emit(event::kPositionClosed, position_closed_payload(id, *m));
}

// A price update's change to its position's record, under the caller's hold of the state lock.
void apply_pnl(AppState& st, std::uint64_t id, const server::PnlUpdate& m) {
    auto it = st.positions.find(id);
    if (it == st.positions.end()) return;
    apply_pnl_update(it->second, m.profit_units, m.proceeds_units, m.server_time_ms, m.token_price_quote,
                     m.market_cap_quote);
}

// A tracked position's price update applied and told to the interface at once, if the state lock is free;
// false, with nothing done, when it is held elsewhere.
bool pnl_update_now(const LoopEnv& env, std::uint64_t tracked_id, const server::PnlUpdate& m) {
    {
        std::optional<Locked<AppState>::Ref> st = env.state->try_lock();
        if (!st) return false;
        apply_pnl(**st, tracked_id, m);
    }
    env.emit(event::kPnlUpdate, pnl_update_payload(tracked_id, m));
    return true;
}

// A price update whose state lock is free is handled in the loop's own step: the stream's most frequent event
// passes through no coroutine frame of its own. False when it is not a price update or the lock is held
// elsewhere: the event then goes through handle_event, which waits its turn for the lock.
bool handle_pnl_update_now(const LoopEnv& env, const SessionEvent& ev) {
    if (ev.kind != SessionEvent::Kind::PnlUpdate) return false;
    const auto* m = std::get_if<server::PnlUpdate>(&ev.message);
    if (!m || !ev.tracked_id) return true;
    return pnl_update_now(env, *ev.tracked_id, *m);
}

// What the loop shares with the waits it arms for its events, which run on its executor between its own steps.
struct LoopShared {
    LoopEnv env;
    // Held by the loop; used only while the loop waits for its next item, which it does only while it runs.
    ss::StreamSession* session;
    QueueSender<LoopItem> items;
    // An event a wait took from the session but left to the loop; otherwise the loop takes it itself.
    std::optional<SessionEvent> taken;
};

// Arms the loop's wait for the session's next event, which runs inside the lanes' own send. While the loop waits
// for its next item with nothing on its way to it, the event's step is taken right here, as the loop would take
// it next: a price update whose state lock is free is handled without waking the loop at all. Anything else
// goes to the loop as its next item. One wait at a time, armed again only once the event has been handled, so
// the lanes keep their priority order and the bounded lane its back-pressure. A wait still armed when the loop
// has ended finds the loop's queue gone and touches nothing else.
void wait_for_event(const std::shared_ptr<LoopShared>& shared) {
    shared->session->wait_lanes(
        asio::bind_executor(shared->env.ex, [shared](boost::system::error_code, std::optional<char> token) {
            LoopShared& s = *shared;
            // An aborted loop's wait is cancelled at once, so a loop that is gone or going never waits here.
            if (token && s.items.receiver_waiting()) {
                std::optional<SessionEvent> event = s.session->take_event();
                if (event && !handle_pnl_update_now(s.env, *event)) {
                    s.taken = std::move(event);
                } else {
                    wait_for_event(shared);
                    return;
                }
            }
            s.items.try_send(EventItem{!token.has_value()});
        }));
}

// The lanes' direct taker (StreamLanes::offer_directly). A price update that comes while the loop waits for its
// next item with nothing on its way, on the loop's own thread, takes its step right in the router's send, as the
// loop's wait for the event would take it there: no lane, no token, no new wait. One whose state lock is held
// elsewhere, and every other message, take the lanes as usual. An update of no tracked position goes nowhere.
bool take_pnl_update_directly(LoopShared& s, ServerMessage& message) {
    const auto* m = std::get_if<server::PnlUpdate>(&message);
    if (!m || !runs_on_this_thread(s.env.ex) || !s.items.receiver_waiting()) return false;
    if (!s.session->tracks(m->position_id)) return true;
    return pnl_update_now(s.env, m->position_id, *m);
}

// Takes the direct taker back from the session however the loop ends.
struct DirectTakerGuard {
    ss::StreamSession& session;
    ~DirectTakerGuard() { session.offer_directly(nullptr); }
};

Task<void> handle_pnl_update(const LoopEnv& env, const SessionEvent& ev) {
    const auto* m = std::get_if<server::PnlUpdate>(&ev.message);
    if (!m || !ev.tracked_id) co_return;
    {
        auto st = co_await env.state->lock();
        apply_pnl(*st, *ev.tracked_id, *m);
    }
    env.emit(event::kPnlUpdate, pnl_update_payload(*ev.tracked_id, *m));
}

template <class Msg>
void emit_if(const LoopEnv& env, const SessionEvent& ev, const char* name, std::string (*payload)(const Msg&)) {
    if (const auto* m = std::get_if<Msg>(&ev.message)) env.emit(name, payload(*m));
}

Task<void> handle_event(const LoopEnv& env, const SessionEvent& ev) {
    using K = SessionEvent::Kind;
    switch (ev.kind) {
        case K::Message:
            if (const auto* e = std::get_if<server::Error>(&ev.message)) {
                co_await handle_stream_error(env, *e);
            } else {
                emit_if<server::BalanceUpdate>(env, ev, event::kBalanceUpdate, balance_update_payload);
            }
            break;
        case K::PositionOpened:
            co_await handle_position_opened(env, ev);
            break;
        case K::PositionClosed:
            co_await handle_position_closed(env, ev);
            break;
        case K::ExitSignal:
            co_await handle_exit_signal(env.app, *env.http, env.state, env.ex, ev);
            break;
        case K::PnlUpdate:
            co_await handle_pnl_update(env, ev);
            break;
        case K::LiquiditySnapshot:
            emit_if<server::LiquiditySnapshot>(env, ev, event::kLiquiditySnapshot, liquidity_snapshot_payload);
            break;
        case K::TradeTick:
            emit_if<server::TradeTick>(env, ev, event::kTradeTick, trade_tick_payload);
            break;
    }
}

void apply_command(ss::StreamSession& session, SessionCommand& command) {
    auto& cmd = std::get<ss::UpdateStrategy>(command);
    auto applied = cmd.deadline_timeout_sec
                       ? session.update_strategy_with_deadline(std::move(cmd.strategy), *cmd.deadline_timeout_sec)
                       : session.update_strategy(std::move(cmd.strategy));
    if (!applied.ok()) diag(log::Level::warn, "Failed to update strategy/deadline: " + applied.error());
}

}  // namespace

// Clears the stored handle only while it is this session's: a newer connection's handle stays. Answers whether
// the interface should hear that the stream is gone (no other session has taken over).
Task<bool> clear_own_handle(const SharedStatePtr& state, std::uint64_t session_id) {
    std::optional<ss::StreamHandle> dropped;
    auto st = co_await state->lock();
    if (!st->stream_handle) co_return true;
    if (st->stream_handle->session_id != session_id) co_return false;
    dropped = std::move(st->stream_handle);
    st->stream_handle.reset();
    co_return true;
}

Task<void> run_session_loop(platform::App* app, SharedStatePtr state, std::shared_ptr<ss::StreamSession> session,
                            std::optional<QueueReceiver<StreamConnectionStatus>> status,
                            QueueReceiver<SessionCommand> commands, std::uint64_t session_id, tls::HttpClient& http) {
    Executor ex = co_await asio::this_coro::executor;
    LoopEnv env{app, &http, state, ex};
    // The helpers, the event waits and the loop each hand one item on and wait again at once, so the next link
    // runs inside the send, on the same thread, without waking another or going round the event loop. The
    // hand-offs that remain are structural: the lanes keep an exit from queueing behind price updates, and the
    // loop merges three sources without ever cancelling a wait.
    auto [items_tx, items_rx] = unbounded_queue<LoopItem>(Handoff::in_sender);
    const auto shared = std::make_shared<LoopShared>(LoopShared{env, session.get(), std::move(items_tx), {}});
    if (!session->has_lanes()) {
        // connect_stream puts them on before the loop starts: without them no event could be waited for.
        diag(log::Level::error, "stream session started without its lanes");
    } else {
        HelperTasks helpers;
        // The loop's executor runs one step at a time already, so the helpers take it as it is.
        if (status) {
            helpers.handles.push_back(spawn_abortable_serial(ex, pump_status(std::move(*status), shared->items)));
        }
        status.reset();
        helpers.handles.push_back(spawn_abortable_serial(ex, pump_commands(std::move(commands), shared->items)));
        wait_for_event(shared);
        session->offer_directly([shared](ServerMessage& m) { return take_pnl_update_directly(*shared, m); });
        const DirectTakerGuard direct{*session};

        for (;;) {
            std::optional<LoopItem> item = co_await items_rx.recv();
            if (!item) break;
            if (auto* s = std::get_if<StatusItem>(&*item)) {
                env.emit(event::kStreamStatus, stream_status_payload(s->status == StreamConnectionStatus::Connected));
            } else if (auto* c = std::get_if<CommandItem>(&*item)) {
                if (!c->command) break;
                apply_command(*session, *c->command);
            } else {
                if (std::get<EventItem>(*item).ended) break;
                std::optional<SessionEvent> event =
                    shared->taken ? std::exchange(shared->taken, std::nullopt) : session->take_event();
                // Handled to its end, an exit's submission included, before the next event of any position: the
                // interface hears the stream's events in the order the service sent them, so the balance-update
                // of a wallet and the events of its other positions that follow an exit never overtake its
                // exit-signal; a submission is one HTTP call that never waits for confirmation. A second exit
                // of the same position thus finds the first's mark gone and is sent, not skipped.
                if (event) {
                    // An abort that came while this step waited to run ends the loop here, as the wait of the
                    // handler below would; the price update's own step has no wait of its own to do it.
                    if (abort_requested(co_await asio::this_coro::cancellation_state)) co_return;
                    if (!handle_pnl_update_now(env, *event)) co_await handle_event(env, *event);
                }
                wait_for_event(shared);
            }
        }
    }
    const bool announce = co_await clear_own_handle(state, session_id);
    if (announce) env.emit(event::kStreamDisconnected, stream_disconnected_payload());
}

}  // namespace quindarex
