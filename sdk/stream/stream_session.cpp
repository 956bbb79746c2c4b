/*
 * Tracks the positions a stream reports, turns incoming messages into SessionEvents and asks for
 * an exit once a position's account has been open for the deadline. Messages come from one
 * receiver: the connection itself or, after enable_lanes, its lanes. wait_event comes first, then
 * one take_event, which hands the message to apply_message; that updates positions, opening times,
 * timers and the count of open accounts. Timers run as tasks of their own and see the session's
 * state only through that count, under its lock. A strategy change cancels and rearms them all.
 */
#include "sdk/stream/stream_session.hpp"

#include <mutex>
#include <utility>

#include "core/log/log.hpp"
#include "sdk/stream/strategy_checks.hpp"

namespace quindarex_sdk::stream {

namespace asio = boost::asio;
namespace sp = quindarex::stream_protocol;
using quindarex::Result;
using quindarex::Task;
using quindarex::log::Level;
using Clock = StreamSession::Clock;

namespace {

// Names the position by token account alone, with neither an id nor a slippage.
void request_exit(const StreamSender& sender, const std::string& token_account) {
    // A closed queue means the worker has ended: the request has nowhere to go.
    (void)sender.send(sp::client::RequestExitSignal{std::nullopt, token_account, std::nullopt});
}

// One deadline timer: after the delay, asks for the exit only if the account is still open. Aborting it stops
// it at its sleep.
Task<void> deadline_timer(std::string token_account, Clock::duration delay, StreamSender sender,
                          std::shared_ptr<OpenTokenAccounts> open) {
    asio::steady_timer t(co_await asio::this_coro::executor);
    t.expires_after(delay);
    co_await t.async_wait(asio::use_awaitable);
    bool still_open = false;
    {
        // The timer may wake just as the session changes the counts, so it reads them under the
        // shared lock. The block ends before the request, so the lock is not held while sending.
        std::shared_lock lk(open->lock);
        still_open = open->accounts.contains(token_account);
    }
    if (!still_open) co_return;
    quindarex::log::event(Level::info, "session_deadline_fired", {{"token_account", token_account}});
    request_exit(sender, token_account);
}

// Splits off whole seconds first and cuts the rest down to milliseconds: 1.2345 s gives 1 * 1000 +
// 234, so "1234".
std::string remaining_ms_text(Clock::duration d) {
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - secs);
    return std::to_string(secs.count() * 1000 + nanos.count() / 1'000'000);
}

}  // namespace

// The time left until opened + secs, zero or negative once that moment has passed, or none when
// the clock cannot represent the deadline. Opened at 100 s with secs 60, it gives 30 s at 130 s
// and -10 s at 170 s.
std::optional<Clock::duration> deadline_remaining(Clock::time_point opened, Clock::time_point now, std::uint64_t secs) {
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    // A time before the clock's epoch counts as the epoch; with a negative value the subtraction
    // for the headroom would overflow.
    Clock::duration since = std::max(opened.time_since_epoch(), Clock::duration::zero());
    Clock::duration headroom = Clock::duration::max() - since;
    auto headroom_secs = static_cast<std::uint64_t>(duration_cast<seconds>(headroom).count());
    // Compared in whole seconds before any conversion, since turning a huge secs into clock ticks
    // could itself overflow.
    if (secs > headroom_secs) return std::nullopt;
    Clock::time_point deadline = Clock::time_point(since) + duration_cast<Clock::duration>(seconds(secs));
    Clock::duration now_since = std::max(now.time_since_epoch(), Clock::duration::zero());
    return deadline.time_since_epoch() - now_since;
}

// The executor is read back out of receiver_ because the connection parameter has already been
// moved from; receiver_ must therefore be initialised before ex_.
StreamSession::StreamSession(StreamConnection connection, StrategyConfigMsg strategy,
                             std::uint64_t deadline_timeout_sec)
    : receiver_(std::move(connection)),
      ex_(std::get<StreamConnection>(receiver_).executor()),
      strategy_(std::move(strategy)),
      deadline_timeout_sec_(deadline_timeout_sec) {}

// Timers are separate tasks holding their own sender and a share of the account counts, so they
// would outlive the session unless aborted here.
StreamSession::~StreamSession() { cancel_all_deadline_tasks(); }

// Answers none once the lanes have replaced the connection, so the status receiver has to be taken
// before enable_lanes.
std::optional<quindarex::QueueReceiver<StreamConnectionStatus>> StreamSession::take_status_receiver() {
    if (auto* c = std::get_if<StreamConnection>(&receiver_)) return c->take_status_receiver();
    return std::nullopt;
}

void StreamSession::enable_lanes(std::size_t low_capacity) {
    auto* c = std::get_if<StreamConnection>(&receiver_);
    // Lanes are already in place: a second call changes nothing, its capacity included.
    if (!c) return;
    // The lanes are built in a local first, because emplace destroys the connection they are made
    // from before it constructs the new value.
    StreamLanes lanes = std::move(*c).into_lanes(low_capacity);
    receiver_.emplace<StreamLanes>(std::move(lanes));
}

StreamSender StreamSession::sender() const {
    if (const auto* c = std::get_if<StreamConnection>(&receiver_)) return c->sender();
    return std::get<StreamLanes>(receiver_).sender();
}

Task<std::optional<SessionEvent>> StreamSession::next_event() {
    // Named: GCC 12 mishandles a co_await inside a condition.
    const bool arrived = co_await wait_event();
    if (!arrived) co_return std::nullopt;
    co_return take_event();
}

Task<bool> StreamSession::wait_event() {
    // Two tasks rather than one with both waits: the wait for a whole message holds it in its frame, which would
    // make the frame of the lanes' wait, made once per message, too large for the runtime to reuse.
    if (std::holds_alternative<StreamConnection>(receiver_)) return wait_message();
    return wait_lane_token();
}

// Parks the message in arrived_ for take_event; waiting again before it is taken would overwrite
// it.
Task<bool> StreamSession::wait_message() {
    arrived_ = co_await std::get<StreamConnection>(receiver_).recv();
    co_return arrived_.has_value();
}

// The token says only that some message is queued. Which one is decided later in take_event, so a
// priority message arriving in between still goes first.
Task<bool> StreamSession::wait_lane_token() {
    const std::optional<char> token = co_await std::get<StreamLanes>(receiver_).wait_token();
    co_return token.has_value();
}

// Call once after each wait that answered true. On a connection the exchange empties arrived_, so
// the same message cannot be handed out twice; a plain move would leave the optional engaged.
std::optional<SessionEvent> StreamSession::take_event() {
    // Made in place from either source: a message is moved no more often than it must be.
    std::optional<ServerMessage> m = std::holds_alternative<StreamConnection>(receiver_)
                                         ? std::exchange(arrived_, std::nullopt)
                                         : std::get<StreamLanes>(receiver_).take();
    if (!m) return std::nullopt;
    return apply_message(std::move(*m));
}

// A linear search, as positions are keyed by id. The pointer is good only until that position is
// erased, and with several positions on one account any of them may be returned.
const PositionHandle* StreamSession::find_by_token_account(const std::string& token_account) const {
    for (const auto& [id, h] : positions_) {
        if (h.token_account == token_account) return &h;
    }
    return nullptr;
}

// Applies one message to the tracked state and describes it as an event. Opens and closes change
// the state, exit signals only look up their position, and the remaining messages at most gain a
// tracked id.
SessionEvent StreamSession::apply_message(ServerMessage message) {
    SessionEvent ev;
    if (const auto* opened = std::get_if<sp::server::PositionOpened>(&message)) {
        PositionHandle h = handle_from_message(*opened);
        auto [slot, fresh] = positions_.try_emplace(h.position_id, h);
        if (!fresh) {
            // The same id opened again replaces the record, and with it the account it held.
            account_closed(slot->second.token_account);
            slot->second = h;
        }
        // Counted before the deadline is armed, since a timer that wakes and finds no count for
        // its account ends without asking for an exit.
        account_opened(h.token_account);
        // Assigned rather than emplaced: a new open on a known account restarts its deadline from
        // now.
        opened_at_[h.token_account] = now_();
        // Needed even when no new timer follows, as with a timeout of 0, which means no deadline;
        // otherwise the earlier timer would still fire.
        drop_deadline_task(h.token_account);
        if (deadline_timeout_sec_ != 0) arm_deadline_for(h.token_account);
        if (quindarex::log::enabled(Level::info)) {
            quindarex::log::event(Level::info, "session_position_opened",
                                  {{"position_id", std::to_string(h.position_id)},
                                   {"mint", h.mint},
                                   {"tokens", std::to_string(h.tokens)}});
        }
        ev.kind = SessionEvent::Kind::PositionOpened;
        ev.handle = std::move(h);
    } else if (const auto* closed = std::get_if<sp::server::PositionClosed>(&message)) {
        std::optional<PositionHandle> removed;
        // The id decides when it is tracked; the token account is tried only for an unknown id.
        if (auto it = positions_.find(closed->position_id); it != positions_.end()) {
            removed = std::move(it->second);
            positions_.erase(it);
        } else if (closed->token_account) {
            for (auto i = positions_.begin(); i != positions_.end(); ++i) {
                if (i->second.token_account == *closed->token_account) {
                    removed = std::move(i->second);
                    positions_.erase(i);
                    break;
                }
            }
        }
        // The tracked record's account wins over the one in the message, as the timer and opening
        // time were stored under it.
        std::optional<std::string> account = removed ? std::optional(removed->token_account) : closed->token_account;
        // Only a position that was really tracked lowers the count, because only such a one raised
        // it. The timer and opening time below go even when just the message names the account.
        if (removed) account_closed(removed->token_account);
        if (account) {
            drop_deadline_task(*account);
            opened_at_.erase(*account);
        }
        if (quindarex::log::enabled(Level::info)) {
            quindarex::log::event(Level::info, "session_position_closed",
                                  {{"position_id", std::to_string(closed->position_id)}});
        }
        ev.kind = SessionEvent::Kind::PositionClosed;
        ev.handle = std::move(removed);
    } else if (const auto* exit = std::get_if<sp::server::ExitSignalWithTx>(&message)) {
        // The handle is copied and the position stays tracked: an exit signal is not a close,
        // which arrives as its own message.
        if (auto it = positions_.find(exit->position_id); it != positions_.end()) {
            ev.handle = it->second;
        } else if (exit->token_account && !positions_.empty()) {
            if (const auto* h = find_by_token_account(*exit->token_account)) ev.handle = *h;
        }
        if (quindarex::log::enabled(Level::info)) {
            quindarex::log::event(Level::info, "session_exit_signal_received",
                                  {{"position_id", std::to_string(exit->position_id)}});
        }
        ev.kind = SessionEvent::Kind::ExitSignal;
    } else {
        std::optional<std::uint64_t> id;
        if (const auto* p = std::get_if<sp::server::PnlUpdate>(&message)) {
            id = p->position_id;
            ev.kind = SessionEvent::Kind::PnlUpdate;
        } else if (const auto* l = std::get_if<sp::server::LiquiditySnapshot>(&message)) {
            id = l->position_id;
            ev.kind = SessionEvent::Kind::LiquiditySnapshot;
        } else if (const auto* t = std::get_if<sp::server::TradeTick>(&message)) {
            id = t->position_id;
            ev.kind = SessionEvent::Kind::TradeTick;
        }
        // Updates for untracked positions still become events, only without a tracked id. No
        // handle is copied for these messages.
        if (id && positions_.contains(*id)) ev.tracked_id = id;
    }
    // When the position was matched by account, this is the tracked record's id, which can differ
    // from the one in the message.
    if (ev.handle) ev.tracked_id = ev.handle->position_id;
    // Moved last, since opened, closed and exit above point into the message.
    ev.message = std::move(message);
    return ev;
}

Result<void> StreamSession::update_strategy(StrategyConfigMsg strategy) {
    return update_strategy_with_deadline(std::move(strategy), deadline_timeout_sec_);
}

// Checks, then sends, then stores: a rejected strategy or a closed queue returns early and leaves
// the old strategy, timeout and timers in force. The message gets a copy because the strategy is
// still to be stored.
Result<void> StreamSession::update_strategy_with_deadline(StrategyConfigMsg strategy,
                                                          std::uint64_t deadline_timeout_sec) {
    QX_TRY_VOID(validate_strategy_thresholds(strategy, deadline_timeout_sec));
    QX_TRY_VOID(sender().send(sp::client::UpdateStrategy{strategy}));
    strategy_ = std::move(strategy);
    deadline_timeout_sec_ = deadline_timeout_sec;
    reschedule_all_deadlines();
    return quindarex::ok();
}

// Does nothing for an account no tracked position holds. The result of the send is not reported to
// the caller.
void StreamSession::try_request_exit_signal(const std::string& token_account) {
    if (!find_by_token_account(token_account)) return;
    request_exit(sender(), token_account);
}

// Callers drop the account's earlier timer first, since this replaces its handle. The timer's
// sender copy keeps the outgoing queue open while it sleeps. The map entry stays after the timer
// fires, until a drop or cancel removes it.
void StreamSession::schedule_deadline_task(const std::string& token_account, Clock::duration delay) {
    quindarex::log::event(Level::debug, "session_deadline_armed",
                          {{"token_account", token_account}, {"remaining_ms", remaining_ms_text(delay)}});
    deadline_tasks_[token_account] =
        quindarex::spawn_abortable(ex_, deadline_timer(token_account, delay, sender(), open_token_accounts_));
}

void StreamSession::drop_deadline_task(const std::string& token_account) {
    if (auto it = deadline_tasks_.find(token_account); it != deadline_tasks_.end()) {
        it->second.abort();
        deadline_tasks_.erase(it);
    }
}

// Starts a timer for the time left, or asks for the exit at once when none is left. A deadline too
// far off for the clock arms nothing.
void StreamSession::arm_from(const std::string& token_account, Clock::time_point opened, Clock::time_point now) {
    std::optional<Clock::duration> left = deadline_remaining(opened, now, deadline_timeout_sec_);
    if (!left) return;
    if (*left > Clock::duration::zero()) {
        schedule_deadline_task(token_account, *left);
        return;
    }
    quindarex::log::event(Level::info, "session_deadline_fired", {{"token_account", token_account}});
    try_request_exit_signal(token_account);
}

void StreamSession::arm_deadline_for(const std::string& token_account) {
    // Keeps an opening time already on record and falls back to now for an account without one.
    auto [it, inserted] = opened_at_.try_emplace(token_account, now_());
    Clock::time_point opened = it->second;
    arm_from(token_account, opened, now_());
}

// Deadlines still count from each account's opening, not from this call. For an account opened 30
// s ago, a new timeout of 60 s arms a 30 s timer, while 20 s asks for the exit immediately.
void StreamSession::reschedule_all_deadlines() {
    cancel_all_deadline_tasks();
    if (deadline_timeout_sec_ == 0) return;
    Clock::time_point now = now_();
    // A set, so an account shared by several positions gets one timer or one request.
    std::set<std::string> accounts;
    for (const auto& [id, h] : positions_) accounts.insert(h.token_account);
    for (const auto& account : accounts) {
        auto [it, inserted] = opened_at_.try_emplace(account, now);
        arm_from(account, it->second, now);
    }
}

void StreamSession::cancel_all_deadline_tasks() {
    for (auto& [account, task] : deadline_tasks_) task.abort();
    deadline_tasks_.clear();
}

// Counts positions per account rather than keeping a flag: with two on one account, closing the
// first takes 2 to 1 and the account still reads as open to its timer.
void StreamSession::account_opened(const std::string& token_account) {
    std::unique_lock lk(open_token_accounts_->lock);
    ++open_token_accounts_->accounts[token_account];
}

void StreamSession::account_closed(const std::string& token_account) {
    std::unique_lock lk(open_token_accounts_->lock);
    auto it = open_token_accounts_->accounts.find(token_account);
    if (it == open_token_accounts_->accounts.end()) return;
    // The entry goes at zero because timers test only whether the key is present, not its value.
    if (--it->second == 0) open_token_accounts_->accounts.erase(it);
}

}  // namespace quindarex_sdk::stream
