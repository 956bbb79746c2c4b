#include "commands/stream/connect_stream.hpp"

#include <string>
#include <utility>
#include <vector>

#include "commands/stream/session_loop.hpp"
#include "commands/stream/stream_client_for.hpp"
#include "core/encoding/utf8.hpp"
#include "core/log/log.hpp"
#include "core/runtime/abort.hpp"
#include "core/runtime/runtime.hpp"
#include "maker_api/wallet_registration.hpp"
#include "sdk/stream/wallet_proof.hpp"
#include "stream_settings/strategy_to_msg.hpp"
#include "stream_settings/watch_wallets_to_msg.hpp"
#include "tls/client.hpp"
#include "tls/http_status.hpp"

namespace quindarex {

namespace {

namespace ss = quindarex_sdk::stream;

constexpr std::size_t kLowLaneCapacity = 64;

struct Registration {
    std::string wallet_pubkey;
    std::string body;
};

// A failed registration is only a warning: the service may know the wallet already.
Task<void> post_registration(std::string api_key, Registration reg, QueueSender<int> done) {
    auto sent = co_await account::send_wallet_registration(api_key, std::move(reg.body));
    std::optional<std::string> warning;
    if (!sent.ok()) {
        warning = "Wallet registration request failed for " + reg.wallet_pubkey + ": " + sent.error();
    } else if (const long status = sent.value().status; status < 200 || status > 299) {
        warning = "Wallet registration failed for " + reg.wallet_pubkey + " (" + tls::status_text(status) +
                  "): " + utf8_lossy(sent.value().body);
    }
    if (warning) log::event(log::Level::warn, "wallet_registration", {{"message", *warning}});
    done.try_send(0);
}

// Posts every registration at once and waits until each has finished; the state lock is not held.
Task<void> register_wallets(const std::string& api_key, std::vector<Registration> regs, Executor ex) {
    auto [done_tx, done_rx] = unbounded_queue<int>();
    const std::size_t n = regs.size();
    for (auto& reg : regs) spawn_detached(ex, post_registration(api_key, std::move(reg), done_tx));
    done_tx = QueueSender<int>();
    for (std::size_t i = 0; i < n; ++i) {
        std::optional<int> one = co_await done_rx.recv();
        if (!one) break;  // a task that ended without reporting still released its sender
    }
}

}  // namespace

Task<CommandAnswer> connect_stream(CommandContext& ctx, const CommandCall&) {
    std::string api_key;
    ss::StreamConfigure configure;
    std::vector<Registration> regs;
    std::uint64_t generation = 0;
    std::uint64_t session_id = 0;
    {
        auto st = co_await ctx.state->lock();
        const auto& c = st->config;
        if (!c.api_key) co_return err("API key not configured");
        if (c.wallet_pubkeys.empty()) co_return err("No wallets configured");
        if (st->unlocked_keypairs.empty()) co_return err("Wallets not unlocked");
        api_key = *c.api_key;
        // The proofs are made under the lock; they are posted after it is released, so no command waits for
        // the maker's API.
        for (const auto& w : c.wallet_pubkeys) {
            auto kp = st->unlocked_keypairs.find(w);
            if (kp == st->unlocked_keypairs.end()) continue;
            regs.push_back({w, account::register_wallet_body(ss::prove_ownership(kp->second), std::nullopt)});
        }
        configure.wallet_pubkeys = c.wallet_pubkeys;
        configure.strategy = strategy_to_msg(c.strategy, c.sell_on_graduation);
        configure.send_mode = c.send_mode;
        configure.tip_lamports = c.tip_lamports;
        configure.watch_wallets = watch_wallets_to_msg(c.watch_wallets, c.wallet_pubkeys.front(), c.mirror_usd1);
        configure.deadline_timeout_sec = c.deadline_timeout_enabled ? c.deadline_timeout_sec : 0;
        generation = st->stream_generation;
        session_id = ++st->stream_sessions_started;
    }

    co_await register_wallets(api_key, std::move(regs), ctx.executor);

    auto client = stream_client_for(api_key, *ctx.endpoints);
    if (!client.ok()) co_return err("Stream connect failed: " + client.error());
    const std::uint64_t deadline = configure.deadline_timeout_sec;
    auto strategy = configure.strategy;
    // The serial thread runs one step at a time by itself; on the shared threads the worker and the session task
    // each take a strand.
    auto one_at_a_time = [&ctx]() -> Executor {
        return ctx.stream_executor ? ctx.stream_executor : asio::make_strand(ctx.executor);
    };
    auto connection = co_await client.value().connect(std::move(configure), one_at_a_time());
    if (!connection.ok()) co_return err("Stream connect failed: " + connection.error());
    log::event(log::Level::debug, "session_connected", {{"deadline_timeout_sec", std::to_string(deadline)}});

    std::shared_ptr<ss::StreamSession> session =
        ss::StreamSession::from_connection_with_strategy(std::move(connection).value(), std::move(strategy), deadline);
    ss::StreamSender sender = session->sender();
    auto status = session->take_status_receiver();
    session->enable_lanes(kLowLaneCapacity);
    auto [command_tx, command_rx] = bounded_queue<ss::SessionCommand>(ss::kSessionCommandCapacity);

    // The task and its helpers share the session, so they run one step at a time, beside the connection's worker.
    platform::App* app = ctx.platform ? ctx.platform->app : nullptr;
    AbortHandle abort =
        spawn_abortable_serial(one_at_a_time(), run_session_loop(app, ctx.state, std::move(session), std::move(status),
                                                                 std::move(command_rx), session_id, tls::client()));

    std::optional<ss::StreamHandle> old;
    {
        auto st = co_await ctx.state->lock();
        if (st->stream_generation != generation) {
            // The user disconnected or locked the wallets while this connect waited: the stop wins.
            abort.abort();
            co_return answer_null();
        }
        old = std::move(st->stream_handle);
        if (old) old->abort_handle.abort();
        st->stream_handle.emplace(ss::StreamHandle{std::move(sender), abort, std::move(command_tx), session_id});
    }
    co_return answer_null();
}

}  // namespace quindarex
