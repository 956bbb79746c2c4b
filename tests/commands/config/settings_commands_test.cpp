/*
 * Runs the settings commands against an in-memory state and a temporary home, and checks the
 * places a change can reach: the config in memory, the file on disk and the queues of an attached
 * stream. The test holds the receiving ends, so it can read what was sent, let a queue fill up or
 * close it. Memory changes first, then the file, then the stream: a failed save keeps the new
 * value in memory and sends nothing, and a closed outgoing queue is reported after the file is
 * written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/json/parse.hpp"
#include "core/runtime/queue.hpp"
#include "core/runtime/runtime.hpp"
#include "framework/dispatcher.hpp"
#include "sdk/stream/stream_handle.hpp"
#include "settings/settings_file.hpp"
#include "startup/startup.hpp"
#include "state/app_config_json.hpp"
#include "stream_protocol/client_message.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace sp = stream_protocol;
using quindarex_sdk::stream::SessionCommand;
using quindarex_sdk::stream::UpdateStrategy;

// The receiving ends of a session's queues, standing in for the session task.
struct RecordingSession {
    QueueReceiver<sp::ClientMessage> outgoing;
    QueueReceiver<SessionCommand> commands;

    // Drains what is waiting without blocking and returns it in queue order. A second call
    // therefore returns just the messages sent since the first.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        while (auto m = outgoing.try_recv()) out.push_back(sp::encode_client_message(*m));
        return out;
    }
    // Drains the command queue in the same way. std::get throws if a command of another kind was
    // posted, so the test fails instead of skipping it.
    std::vector<UpdateStrategy> posted() {
        std::vector<UpdateStrategy> out;
        while (auto c = commands.try_recv()) out.push_back(std::get<UpdateStrategy>(*c));
        return out;
    }
};

// The members depend on their order: the temporary home is in place before the runtime and the
// state are made, and it is removed after they are gone.
class SettingsCommands : public ::testing::Test {
protected:
    test::TempHome home;
    Runtime rt{2};
    SharedStatePtr state = make_shared_state(AppConfig::default_config());
    CommandTable table = build_command_table();

    // Goes around the state's lock. The tests use it between commands, which call() has already
    // waited for, so no handler of theirs is running at that moment.
    AppConfig& config() { return state->unsafe_unlocked().config; }

    // Looks the handler up in the command table and runs it on the runtime while the test thread
    // waits, without a dispatcher in between. The arguments must be valid JSON.
    CommandAnswer call(const std::string& name, const std::string& args) {
        auto parsed = json::parse(args);
        EXPECT_TRUE(parsed.ok()) << args;
        CommandCall c{name, std::move(parsed).value()};
        const CommandFn* fn = table.find(name);
        EXPECT_NE(fn, nullptr) << name;
        // The coroutine takes all it needs as parameters, which are copied into its frame.
        // Captures would live in the lambda object instead and could be gone when the coroutine
        // resumes.
        auto run = [](const CommandFn* f, CommandContext ctx, CommandCall cc) -> Task<std::optional<CommandAnswer>> {
            co_return co_await (*f)(ctx, cc);
        };
        // The result is dereferenced at once, so this helper suits handlers that return their
        // answer and not ones that return nullopt.
        return *run_blocking(rt.executor(), run(fn, CommandContext{state, nullptr, rt.executor()}, std::move(c)));
    }

    // Puts the sending ends into the state, where the commands look for a stream, and gives the
    // receiving ends to the test. The caller must keep the result alive: destroying a receiver
    // closes its queue, which some tests do deliberately.
    RecordingSession attach_stream() {
        auto [out_tx, out_rx] = unbounded_queue<sp::ClientMessage>();
        auto [cmd_tx, cmd_rx] = bounded_queue<SessionCommand>(quindarex_sdk::stream::kSessionCommandCapacity);
        state->unsafe_unlocked().stream_handle = quindarex_sdk::stream::StreamHandle{
            quindarex_sdk::stream::StreamSender(std::move(out_tx)), AbortHandle{}, std::move(cmd_tx)};
        return RecordingSession{std::move(out_rx), std::move(cmd_rx)};
    }

    // A file where the settings folder should be: every save fails.
    void break_saving() { home.write(".quindarex-app", "not a folder"); }
};

// The fatal assertion keeps *a from being read on an error. It leaves this helper but not the
// calling test, which goes on after the failure is recorded.
void expect_null(const CommandAnswer& a) {
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(*a, "null");
}

TEST_F(SettingsCommands, SaveApiKeyStoresTheKeyAsReceived) {
    expect_null(call("save_api_key", R"({"key":"  k-1 \t"})"));
    EXPECT_EQ(config().api_key, "  k-1 \t");
    EXPECT_EQ(load_config_from_disk().api_key, "  k-1 \t");
    // Blank covers Unicode spaces too: the last case is a newline followed by U+00A0, U+3000 and
    // U+2003. A refused key must leave both memory and file as they were.
    for (const char* blank : {R"({"key":"   "})", R"({"key":""})", R"({"key":"\n\u00a0\u3000\u2003"})"}) {
        auto a = call("save_api_key", blank);
        ASSERT_FALSE(a.ok()) << blank;
        EXPECT_EQ(a.error(), "API key cannot be empty");
    }
    EXPECT_EQ(config().api_key, "  k-1 \t");
    EXPECT_EQ(load_config_from_disk().api_key, "  k-1 \t");
    // One visible character is enough, and the leading no-break space stays in the stored key as
    // its two UTF-8 bytes, C2 A0.
    expect_null(call("save_api_key", R"({"key":"\u00a0x"})"));
    EXPECT_EQ(config().api_key, "\xc2\xa0x");
}

TEST_F(SettingsCommands, AFailedSaveIsAnsweredAndSendsNothingButTheChangeStaysInMemory) {
    auto session = attach_stream();
    break_saving();
    // The expected text comes from a direct save that fails for the same reason, so the test does
    // not depend on how the error is worded.
    auto expected = save_config_to_disk(AppConfig::default_config());
    ASSERT_FALSE(expected.ok());
    const std::pair<std::string, std::string> calls[] = {
        {"save_api_key", R"({"key":"k"})"},
        {"update_active_wallets", R"({"walletPubkeys":["A"]})"},
        {"update_watch_wallets", R"({"wallets":[{"pubkey":"P","buy_amount":1,"buy_amount_usd1":0,"enabled":true}]})"},
        {"update_strategy", R"({"strategy":{"target_profit_pct":1,"stop_loss_pct":2,"trailing_stop_pct":3}})"},
    };
    for (const auto& [name, args] : calls) {
        auto a = call(name, args);
        ASSERT_FALSE(a.ok()) << name;
        EXPECT_EQ(a.error(), expected.error()) << name;
    }
    // Each handler changed the config before its save failed, and nothing is rolled back. The
    // stream hears nothing, because sending comes after a successful save.
    EXPECT_EQ(config().api_key, "k");
    EXPECT_EQ(config().wallet_pubkeys, std::vector<std::string>{"A"});
    EXPECT_EQ(config().watch_wallets.size(), 1u);
    EXPECT_EQ(config().strategy.stop_loss_pct, 2.0);
    EXPECT_TRUE(session.sent().empty());
    EXPECT_TRUE(session.posted().empty());
}

TEST_F(SettingsCommands, UpdateActiveWallets) {
    // The list is stored in the order given, and its entries are not checked for being valid keys.
    expect_null(call("update_active_wallets", R"({"walletPubkeys":["B","A","not-base58!"]})"));
    EXPECT_EQ(load_config_from_disk().wallet_pubkeys, (std::vector<std::string>{"B", "A", "not-base58!"}));

    auto session = attach_stream();
    expect_null(call("update_active_wallets", R"({"walletPubkeys":["C"]})"));
    // An empty list is a real change and is sent as such, not skipped.
    expect_null(call("update_active_wallets", R"({"walletPubkeys":[]})"));
    EXPECT_EQ(session.sent(), (std::vector<std::string>{R"({"type":"update_wallets","wallet_pubkeys":["C"]})",
                                                        R"({"type":"update_wallets","wallet_pubkeys":[]})"}));

    { auto gone = std::move(session.outgoing); }
    // The receiver was just moved into a scope that has ended, so the send fails. The save came
    // before it: the command answers an error although "D" is already on disk.
    auto a = call("update_active_wallets", R"({"walletPubkeys":["D"]})");
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error(), "Failed to update wallets: send queue is closed");
    EXPECT_EQ(load_config_from_disk().wallet_pubkeys, std::vector<std::string>{"D"});
}

TEST_F(SettingsCommands, UpdateWatchWallets) {
    const std::string wallets =
        R"({"wallets":[{"pubkey":"P","label":"friend","buy_amount":0.1,"buy_amount_usd1":5,"enabled":true},)"
        R"({"pubkey":"Q","buy_amount":0,"buy_amount_usd1":5,"enabled":true},)"
        R"({"pubkey":"R","buy_amount":2,"buy_amount_usd1":5,"enabled":false}]})";
    auto session = attach_stream();
    // No active wallet to buy from: every entry goes without auto-buy.
    expect_null(call("update_watch_wallets", wallets));
    EXPECT_EQ(load_config_from_disk().watch_wallets.size(), 3u);
    EXPECT_EQ(load_config_from_disk().watch_wallets[0].label, "friend");
    // Set directly in memory, without a command, because the handler reads the active wallets and
    // the mirror flag from the state at each call.
    config().wallet_pubkeys = {"W1", "W2"};
    expect_null(call("update_watch_wallets", wallets));
    config().mirror_usd1 = true;
    expect_null(call("update_watch_wallets", wallets));
    // The same three entries are sent three times. For P, 0.1 becomes 100000000 (times 10^9), and
    // 5 becomes 5000000 (times 10^6) once mirror_usd1 is on. Q has a buy_amount of 0 and gets no
    // auto_buy until mirroring gives it a second amount; then it carries 0 beside 5000000. R is
    // disabled and is sent with its pubkey alone. The buying wallet is W1, the first active one.
    EXPECT_EQ(session.sent(),
              (std::vector<std::string>{
                  R"({"type":"update_watch_wallets","watch_wallets":[{"pubkey":"P"},{"pubkey":"Q"},{"pubkey":"R"}]})",
                  R"({"type":"update_watch_wallets","watch_wallets":[{"pubkey":"P","auto_buy":{"wallet_pubkey":"W1",)"
                  R"("amount_quote_units":100000000}},{"pubkey":"Q"},{"pubkey":"R"}]})",
                  R"({"type":"update_watch_wallets","watch_wallets":[{"pubkey":"P","auto_buy":{"wallet_pubkey":"W1",)"
                  R"("amount_quote_units":100000000,"amount_usd1_units":5000000}},{"pubkey":"Q","auto_buy":{)"
                  R"("wallet_pubkey":"W1","amount_quote_units":0,"amount_usd1_units":5000000}},{"pubkey":"R"}]})",
              }));

    { auto gone = std::move(session.outgoing); }
    auto a = call("update_watch_wallets", R"({"wallets":[]})");
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error(), "Failed to update watch wallets: send queue is closed");
    // The empty list was saved even though the send failed, as with the active wallets.
    EXPECT_TRUE(load_config_from_disk().watch_wallets.empty());
}

TEST_F(SettingsCommands, UpdateStrategyWithoutStreamSavesOnly) {
    expect_null(call("update_strategy",
                     R"({"strategy":{"target_profit_pct":40,"stop_loss_pct":8,"trailing_stop_pct":10,)"
                     R"("trailing_stop_enabled":false}})"));
    auto saved = load_config_from_disk().strategy;
    EXPECT_EQ(saved.target_profit_pct, 40.0);
    EXPECT_EQ(saved.trailing_stop_pct, 10.0);
    EXPECT_FALSE(saved.trailing_stop_enabled);
}

TEST_F(SettingsCommands, UpdateStrategyPostsTheConvertedStrategyAndDeadline) {
    auto session = attach_stream();
    const std::string args =
        R"({"strategy":{"target_profit_pct":40,"stop_loss_pct":8,"trailing_stop_enabled":false,"trailing_stop_pct":10,)"
        R"("take_profit_levels":[{"profit_pct":50,"sell_pct":25,"trailing_stop_pct":5}],"liquidity_guard":true,)"
        R"("breakeven_trail_enabled":true,"breakeven_trail_pct":15}})";
    config().sell_on_graduation = false;
    config().deadline_timeout_enabled = false;
    config().deadline_timeout_sec = 120;
    expect_null(call("update_strategy", args));
    config().deadline_timeout_enabled = true;
    expect_null(call("update_strategy", args));
    auto posted = session.posted();
    ASSERT_EQ(posted.size(), 2u);
    // A disabled deadline is posted as an explicit 0 and not left out, although 120 stays in the
    // config. The second call posts 120 because the flag was turned on in between.
    EXPECT_EQ(posted[0].deadline_timeout_sec, std::optional<std::uint64_t>(0));
    EXPECT_EQ(posted[1].deadline_timeout_sec, std::optional<std::uint64_t>(120));
    // The message is a converted form: the trailing stop is disabled, so its 10 goes out as 0.0,
    // while the level keeps its own 5. Memory and file keep the 10, so it is not lost when the
    // stop is enabled again.
    EXPECT_EQ(posted[0].strategy, (sp::StrategyConfigMsg{40, 8, 0.0, false, {{50, 25, 5}}, true, 15}));
    EXPECT_EQ(config().strategy.trailing_stop_pct, 10.0);
    EXPECT_EQ(load_config_from_disk().strategy.trailing_stop_pct, 10.0);
    EXPECT_TRUE(session.sent().empty());
}

TEST_F(SettingsCommands, UpdateStrategyOnAFullQueueStillDeliversTheNewest) {
    auto session = attach_stream();
    auto args = [](int stop) {
        return R"({"strategy":{"target_profit_pct":1,"stop_loss_pct":)" + std::to_string(stop) +
               R"(,"trailing_stop_pct":0}})";
    };
    // Ten posts are more than the queue holds, and nobody reads in the meantime. Each call must
    // still answer null instead of waiting for room or failing.
    for (int i = 1; i <= 10; ++i) expect_null(call("update_strategy", args(i)));
    EXPECT_EQ(load_config_from_disk().strategy.stop_loss_pct, 10.0);
    auto posted = session.posted();
    ASSERT_EQ(posted.size(), quindarex_sdk::stream::kSessionCommandCapacity);
    // The oldest waiting ones made room; the rest keep their order and the newest comes last.
    for (std::size_t i = 0; i < posted.size(); ++i) {
        // The stops posted were 1 to 10. With 1 and 2 pushed out, index 0 holds 3 and index 7
        // holds 10. The offset of 3 fits ten posts into a queue of eight, so it must change along
        // with either number.
        EXPECT_EQ(posted[i].strategy.stop_loss_pct, static_cast<double>(i + 3)) << i;
    }
}

TEST_F(SettingsCommands, UpdateStrategyOnAClosedQueueIsSilent) {
    auto session = attach_stream();
    { auto gone = std::move(session.commands); }
    // Unlike the wallet commands, which answer an error when their queue is closed, this one
    // answers null, and the strategy is still saved.
    expect_null(
        call("update_strategy", R"({"strategy":{"target_profit_pct":1,"stop_loss_pct":2,"trailing_stop_pct":3}})"));
    EXPECT_EQ(load_config_from_disk().strategy.trailing_stop_pct, 3.0);
}

TEST_F(SettingsCommands, ReadsAnswerMemoryAndSaveConfigReplacesTheWholeRecord) {
    auto session = attach_stream();
    expect_null(call("update_active_wallets", R"({"walletPubkeys":["M"]})"));
    // Takes out the message of the wallet update, so that the emptiness check at the end speaks
    // for save_config alone.
    session.sent();
    // Edited by hand after the last save: the commands answer what memory holds, not the file.
    home.write(".quindarex-app/config.json", "{ not the settings");
    for (const char* name : {"load_config", "get_config"}) {
        auto a = call(name, "{}");
        ASSERT_TRUE(a.ok()) << name << ": " << a.error();
        EXPECT_EQ(*a, config_to_compact(config())) << name;
    }
    EXPECT_EQ(config().wallet_pubkeys, std::vector<std::string>{"M"});

    AppConfig next = AppConfig::default_config();
    next.wallet_pubkeys = {"N1", "N2"};
    next.api_key = "k";
    next.strategy.stop_loss_pct = 3.5;
    expect_null(call("save_config", R"({"config":)" + config_to_compact(next) + "}"));
    // The whole record is replaced, not merged: the wallet "M" from before is gone, and the
    // unreadable file has been overwritten with a valid one.
    EXPECT_EQ(config(), next);
    EXPECT_EQ(load_config_from_disk(), next);
    // The new settings reach the stream only with the next connection.
    EXPECT_TRUE(session.sent().empty());
    EXPECT_TRUE(session.posted().empty());
}

TEST_F(SettingsCommands, BadArgumentsFailBeforeAnythingChanges) {
    auto session = attach_stream();
    EXPECT_FALSE(call("update_active_wallets", R"({"walletPubkeys":"A"})").ok());
    // This strategy lacks the profit and trailing percentages, which even the shortest accepted
    // strategies in these tests give.
    EXPECT_FALSE(call("update_strategy", R"({"strategy":{"stop_loss_pct":2}})").ok());
    EXPECT_FALSE(call("save_api_key", R"({})").ok());
    // An unchanged config shows that the arguments are decoded in full before the first write to
    // the state.
    EXPECT_EQ(config(), AppConfig::default_config());
    EXPECT_TRUE(session.sent().empty());
    EXPECT_TRUE(session.posted().empty());
}

}  // namespace
}  // namespace quindarex
