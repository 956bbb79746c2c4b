#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <variant>

#include "core/result.hpp"
#include "core/runtime/abort.hpp"
#include "sdk/stream/position_handle.hpp"
#include "sdk/stream/stream_client.hpp"
#include "sdk/stream/stream_lanes.hpp"

namespace quindarex_sdk::stream {

// What the session made of one server message.
struct SessionEvent {
    enum class Kind { Message, PositionOpened, PositionClosed, ExitSignal, PnlUpdate, LiquiditySnapshot, TradeTick };
    Kind kind = Kind::Message;
    ServerMessage message;
    // The record of the tracked position the message concerns, for opens, closes and exit signals.
    std::optional<PositionHandle> handle;
    // The id of the tracked position the message concerns, for every kind (none: no tracked position). Price
    // and market messages, the bulk of the stream, carry only this, not a copy of the record.
    std::optional<std::uint64_t> tracked_id;
};

// The token accounts of the tracked positions, shared read-only with the deadline timers: each account with the
// number of tracked positions that hold it, so that an open or a close changes one entry.
struct OpenTokenAccounts {
    std::shared_mutex lock;
    std::unordered_map<std::string, std::size_t> accounts;
};

// The stateful layer over one connection: tracks the positions the service reports, matches later messages to
// them, and asks for an exit of a token account once it has been open for the client-side deadline. Owned by
// one task; the deadline timers run beside it and share only the token-account set and a sender.
class StreamSession {
public:
    using Clock = std::chrono::steady_clock;

    StreamSession(StreamConnection connection, StrategyConfigMsg strategy, std::uint64_t deadline_timeout_sec);
    ~StreamSession();
    StreamSession(const StreamSession&) = delete;
    StreamSession& operator=(const StreamSession&) = delete;

    static std::unique_ptr<StreamSession> from_connection_with_strategy(StreamConnection connection,
                                                                        StrategyConfigMsg strategy,
                                                                        std::uint64_t deadline_timeout_sec) {
        return std::make_unique<StreamSession>(std::move(connection), std::move(strategy), deadline_timeout_sec);
    }

    // The connection's status receiver, once, before the lanes are enabled.
    std::optional<quindarex::QueueReceiver<StreamConnectionStatus>> take_status_receiver();
    void enable_lanes(std::size_t low_capacity);
    StreamSender sender() const;

    // The next message applied; none once the worker has ended.
    quindarex::Task<std::optional<SessionEvent>> next_event();
    // next_event() in two steps, for a task that learns of an event on one side and handles it on another:
    // wait_event() answers once a message has arrived (false once the worker has ended), take_event() applies
    // it. Each take follows its own wait.
    quindarex::Task<bool> wait_event();
    std::optional<SessionEvent> take_event();
    bool has_lanes() const { return std::holds_alternative<StreamLanes>(receiver_); }
    // wait_event() once the lanes are on, for any completion token, a plain handler included: completes with a
    // token once a message waits, none once the worker has ended and every lane is drained. Each take_event()
    // follows its own wait.
    template <class Token>
    auto wait_lanes(Token token) {
        return std::get<StreamLanes>(receiver_).wait_token(std::move(token));
    }
    SessionEvent apply_message(ServerMessage message);
    // Once the lanes are on: see StreamLanes::offer_directly. A taker that takes a message applies it itself:
    // only a price update, which changes nothing of the session, may be taken so (tracks() tells whether its
    // position is one of the session's).
    void offer_directly(DirectTake::Taker taker) { std::get<StreamLanes>(receiver_).offer_directly(std::move(taker)); }
    bool tracks(std::uint64_t position_id) const { return positions_.contains(position_id); }

    quindarex::Result<void> update_strategy(StrategyConfigMsg strategy);
    // The deadline is the session's own; only the strategy goes to the service.
    quindarex::Result<void> update_strategy_with_deadline(StrategyConfigMsg strategy,
                                                          std::uint64_t deadline_timeout_sec);

    const std::unordered_map<std::uint64_t, PositionHandle>& positions() const { return positions_; }
    const StrategyConfigMsg& strategy() const { return strategy_; }
    std::uint64_t deadline_timeout_sec() const { return deadline_timeout_sec_; }
    bool has_deadline_timer(const std::string& token_account) const { return deadline_tasks_.contains(token_account); }
    // Replaces the monotonic clock the deadlines are measured on (tests move time forward).
    void set_clock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

private:
    void try_request_exit_signal(const std::string& token_account);
    void schedule_deadline_task(const std::string& token_account, Clock::duration delay);
    void reschedule_all_deadlines();
    void cancel_all_deadline_tasks();
    // Counts one more or one fewer tracked position on the account, as the deadline timers see it.
    void account_opened(const std::string& token_account);
    void account_closed(const std::string& token_account);
    void arm_deadline_for(const std::string& token_account);
    // Arms a timer for what is left, or asks at once when the deadline has come; a deadline beyond the clock's
    // range arms nothing.
    void arm_from(const std::string& token_account, Clock::time_point opened, Clock::time_point now);
    void drop_deadline_task(const std::string& token_account);
    const PositionHandle* find_by_token_account(const std::string& token_account) const;
    // wait_event() without lanes, and with them.
    quindarex::Task<bool> wait_message();
    quindarex::Task<bool> wait_lane_token();

    std::variant<StreamConnection, StreamLanes> receiver_;
    // Without lanes: the message wait_event() received, until take_event().
    std::optional<ServerMessage> arrived_;
    quindarex::Executor ex_;
    StrategyConfigMsg strategy_;
    std::unordered_map<std::uint64_t, PositionHandle> positions_;
    std::unordered_map<std::string, quindarex::AbortHandle> deadline_tasks_;
    std::unordered_map<std::string, Clock::time_point> opened_at_;
    std::shared_ptr<OpenTokenAccounts> open_token_accounts_ = std::make_shared<OpenTokenAccounts>();
    std::uint64_t deadline_timeout_sec_;
    std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
};

// What is left of a deadline `secs` after `opened`, seen at `now`; none when the deadline lies beyond the
// clock's range. Never overflows.
std::optional<StreamSession::Clock::duration> deadline_remaining(StreamSession::Clock::time_point opened,
                                                                 StreamSession::Clock::time_point now,
                                                                 std::uint64_t secs);

}  // namespace quindarex_sdk::stream
