#include "commands/stream/exit_signal.hpp"

#include <optional>
#include <string>
#include <utility>

#include "commands/stream/stream_events.hpp"
#include "core/log/log.hpp"
#include "core/runtime/abort.hpp"
#include "error_log/error_log.hpp"
#include "maker_tx/redact.hpp"
#include "maker_tx/send_target_from_state.hpp"
#include "sdk/tx/fast_sign.hpp"
#include "sdk/tx/send_target.hpp"
#include "sdk/tx/submit.hpp"
#include "state/sell_mark.hpp"
#include "tls/client.hpp"

namespace quindarex {

namespace {

namespace ss = quindarex_sdk::stream;
namespace server = stream_protocol::server;
namespace tx = quindarex_sdk::tx;

// The session task's diagnostic log, where the exits write.
void exit_log(log::Level level, const std::string& text) { log::event(level, "stream_session", {{"message", text}}); }

// A signed exit transaction and the target it goes to.
struct SignedExit {
    std::string tx_b64;
    tx::SendTarget target;
};

// Marks the position as sold by this exit, under the caller's hold of the lock; none when a sell of it is
// already under way. The mark leaves the in-flight set on every path, an abort of the task included.
std::optional<swap::SellMark> claim_position(AppState& st, const SharedStatePtr& state, const Executor& ex,
                                             std::uint64_t id) {
    if (st.sells_in_flight.count(id)) {
        exit_log(log::Level::info,
                 "Skipping exit signal for position " + std::to_string(id) + " \u2014 sell already in-flight");
        return std::nullopt;
    }
    st.sells_in_flight.insert(id);
    return swap::SellMark(state, ex, id);
}

// The signal's transaction signed with its wallet's unlocked key; the caller holds the lock.
Result<std::string> sign_exit(const AppState& st, const server::ExitSignalWithTx& m) {
    auto kp = st.unlocked_keypairs.find(m.wallet_pubkey);
    if (kp == st.unlocked_keypairs.end()) {
        return err("No keypair found for wallet " + m.wallet_pubkey + " \u2014 cannot sign exit tx");
    }
    auto signed_tx = tx::sign_unsigned_tx_b64_fast(m.unsigned_tx_b64, kp->second);
    if (!signed_tx.ok()) return err("Failed to sign exit tx: " + signed_tx.error().text());
    return std::move(signed_tx).value();
}

// The send target of the user's settings; the caller holds the lock.
Result<tx::SendTarget> choose_target(const AppState& st) {
    auto target = send_target_from_state(st.config);
    if (!target.ok()) return err("Failed to submit exit tx: " + target.error());
    return std::move(target).value();
}

// Signs and chooses the target while the key and the settings are at hand; an error is the text for the logs.
Result<SignedExit> prepare_exit(const AppState& st, const server::ExitSignalWithTx& m) {
    QX_TRY(std::string signed_tx, sign_exit(st, m));
    QX_TRY(tx::SendTarget target, choose_target(st));
    return SignedExit{std::move(signed_tx), std::move(target)};
}

// Writes one failure of an exit to both logs; the error log's copy never carries an endpoint's secrets.
Task<void> exit_failure(const std::string& text) {
    exit_log(log::Level::error, text);
    co_await error_log::append("tx", maker_tx::strip_url_secrets(text));
}

// The text for the logs of a submission that failed.
std::string send_failure_text(const tx::SendTarget& target, const tx::TxSubmitError& error) {
    return "Failed to submit exit tx via " + std::string(target.label()) + ": " + error.text();
}

// Notes a submission that succeeded.
void log_sent(const tx::SendTarget& target, const std::string& signature) {
    if (log::enabled(log::Level::info)) {
        exit_log(log::Level::info, "Exit tx submitted via " + std::string(target.label()) + ": " + signature);
    }
}

// Tells the interface how the exit ended: "exit-signal" always, "exit-signal-failed" when nothing was sent.
void report_exit(platform::App* app, std::uint64_t id, const server::ExitSignalWithTx& m,
                 std::optional<std::string> signature) {
    if (!app) return;
    const bool failed = !signature.has_value();
    app->emit(event::kExitSignal, write_exit_signal(exit_signal_payload(id, m, std::move(signature))));
    if (failed) app->emit(event::kExitSignalFailed, exit_signal_failed_payload(id, m.reason));
}

}  // namespace

Task<void> handle_exit_signal(platform::App* app, tls::HttpClient& http, const SharedStatePtr& state,
                              const Executor& ex, const ss::SessionEvent& ev) {
    const auto* m = std::get_if<server::ExitSignalWithTx>(&ev.message);
    if (!m || !ev.handle) co_return;
    const std::uint64_t id = ev.handle->position_id;

    std::optional<swap::SellMark> mark;
    std::optional<Result<SignedExit>> prepared;
    {
        // A free lock is taken at once: the exit does not wait its turn on the executor for it.
        std::optional<Locked<AppState>::Ref> st = state->try_lock();
        if (!st) st.emplace(co_await state->lock());
        mark = claim_position(**st, state, ex, id);
        if (!mark) co_return;
        prepared.emplace(prepare_exit(**st, *m));
    }

    // One submission, no retry; a failure is logged. Awaited here rather than in a task of its own: the exit's
    // road passes through as few coroutine frames as it can.
    std::optional<std::string> signature;
    if (prepared->ok()) {
        SignedExit& exit = prepared->value();
        auto sent = co_await tx::send_transaction_b64_to(http, exit.target, std::move(exit.tx_b64));
        if (sent.ok()) {
            log_sent(exit.target, sent.value());
            signature = std::move(sent).value();
        } else {
            co_await exit_failure(send_failure_text(exit.target, sent.error()));
        }
    } else {
        co_await exit_failure(prepared->error());
    }
    // A disconnect during the submission ends the exit here, as it would at any later wait: what was sent is in
    // the log, the mark goes with its destructor, and the interface hears nothing of an exit whose stream is gone.
    if (abort_requested(co_await asio::this_coro::cancellation_state)) co_return;
    // A free lock is taken at once here too.
    if (!mark->try_release()) co_await mark->release();
    report_exit(app, id, *m, std::move(signature));
}

}  // namespace quindarex
