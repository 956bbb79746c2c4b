/*
 * Runs the headless host as a child process and checks its line-based JSON protocol from outside.
 * Each test gets a fresh home directory and a new process, sends commands with arguments and
 * matches the answers by id, with the result under "ok" or the failure text under "err". Several
 * checks look at the raw answer text, because parsing would hide the member order or the exact
 * digits.
 */
#include <gtest/gtest.h>

#include "core/json/parse.hpp"
#include "tests/support/headless_process.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using nlohmann::json;

class Host : public ::testing::Test {
protected:
    // Must be declared before `host`: its path goes into the process's environment, and members
    // are destroyed in reverse order, so the directory outlives the process object.
    test::TempHome home;
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string()}};
};

TEST_F(Host, GetConfigAnswersTheDefaultsInDeclaredOrder) {
    auto id = host.send("get_config");
    auto text = host.wait_answer_text(id);
    // Stops the test here when no answer came, since the next line dereferences it.
    ASSERT_TRUE(text);
    auto v = json::parse(*text);
    ASSERT_TRUE(v["ok"].is_object());
    // nlohmann::json keeps object keys sorted, so `v` cannot show the written order; the project's
    // own parser keeps the members as a sequence.
    auto raw = quindarex::json::parse(*text);
    ASSERT_TRUE(raw.ok());
    const auto& members = raw->find("ok")->members();
    std::vector<std::string> keys;
    for (const auto& [k, _] : members) keys.push_back(k);
    std::vector<std::string> expected = {"api_key",
                                         "rpc_url",
                                         "wallet_pubkeys",
                                         "strategy",
                                         "send_mode",
                                         "tip_lamports",
                                         "astralane_api_key",
                                         "astralane_region",
                                         "sell_on_graduation",
                                         "deadline_timeout_enabled",
                                         "deadline_timeout_sec",
                                         "currency",
                                         "show_usd1",
                                         "show_tray_icon",
                                         "notification_sound",
                                         "connect_on_startup",
                                         "sentry_enabled",
                                         "auto_lock_minutes",
                                         "quick_buy_amounts_sol",
                                         "quick_buy_amounts_usd1",
                                         "quick_sell_pcts",
                                         "slippage_bps",
                                         "mirror_usd1",
                                         "separate_mirror",
                                         "watch_wallets"};
    // Comparing vectors checks names, order and count at once, so a new setting has to be added to
    // the list at its declared place.
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(v["ok"]["tip_lamports"], 1000000);
    EXPECT_EQ(host.finish(), 0);
}

TEST_F(Host, BadInputGetsAnErrorLineAndTheHostKeepsRunning) {
    host.send_line("not json");
    host.send_line("[1,2]");
    // Valid JSON with an id but no command. Unlike the two lines before it, it has an id to answer
    // under, so it is not among the errors counted below.
    host.send_line(R"({"id":700})");
    auto unknown = host.call("Get_Config");
    EXPECT_EQ(unknown["err"], "Command Get_Config not found");
    // Names must match exactly: a trailing space or a hyphen for the underscore is not forgiven,
    // and the message repeats the name as sent.
    for (const char* name : {"get_config ", "get-config"}) {
        EXPECT_EQ(host.call(name)["err"], std::string("Command ") + name + " not found");
    }
    auto wrong = host.call("save_config", {{"config", "text"}});
    EXPECT_EQ(wrong["err"],
              "invalid args `config` for command `save_config`: invalid type: string \"text\", expected struct "
              "AppConfig");
    auto missing = host.call("save_config", json::object());
    EXPECT_EQ(missing["err"], "invalid args `config` for command `save_config`: missing required key config");
    EXPECT_EQ(host.call("save_api_key", {{"key", nullptr}})["err"],
              "invalid args `key` for command `save_api_key`: invalid type: null, expected a string");
    // An ordinary call after all the bad ones shows that the host still serves commands.
    EXPECT_TRUE(host.call("get_config")["ok"].is_object());
    auto lines = host.lines();
    int errors_without_id = 0;
    for (const auto& l : lines) {
        auto j = json::parse(l);
        // On a non-const object, operator[] adds a missing "id" as null, so an error line without
        // the key counts the same as one with a null id.
        if (j.contains("err") && j["id"].is_null()) ++errors_without_id;
    }
    EXPECT_EQ(errors_without_id, 2);
    EXPECT_EQ(host.finish(), 0);
}

TEST_F(Host, SavedSettingsSurviveAndLargeIntegersAreExact) {
    auto cfg = host.call("get_config")["ok"];
    // The largest 64-bit unsigned value. Passing through a double would round it to
    // 18446744073709551616, and the number below to 9007199254740992, so both show whether
    // integers stay integers all the way.
    cfg["tip_lamports"] = 18446744073709551615ull;
    cfg["deadline_timeout_sec"] = 9007199254740993ull;  // 2^53 + 1
    // An unknown key must not make the save fail, and it must be gone from the loaded answer.
    cfg["extra_key"] = "ignored";
    auto saved = host.call("save_config", {{"config", cfg}});
    EXPECT_TRUE(saved["ok"].is_null()) << saved.dump();
    auto id = host.send("load_config");
    auto text = host.wait_answer_text(id);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"tip_lamports\":18446744073709551615"), std::string::npos);
    EXPECT_NE(text->find("\"deadline_timeout_sec\":9007199254740993"), std::string::npos);
    EXPECT_EQ(text->find("extra_key"), std::string::npos);
    // The file is searched with a space after the colon and the answer without one: the stored
    // form is spaced, the wire form compact.
    EXPECT_NE(home.read(".quindarex-app/config.json").find("\"tip_lamports\": 18446744073709551615"),
              std::string::npos);
}

TEST_F(Host, OverlappingCallsEachGetAFullAnswer) {
    std::vector<std::int64_t> ids;
    // All ten requests go out before the first answer is awaited, so answers have to be paired by
    // id.
    for (int i = 0; i < 10; ++i) ids.push_back(host.send("get_config"));
    for (auto id : ids) {
        auto a = host.wait_answer(id);
        ASSERT_TRUE(a);
        // 25 is the number of keys listed in the first test; the two must change together.
        EXPECT_EQ((*a)["ok"].size(), 25u);
    }
}

TEST_F(Host, CommandsCheckTheirArgumentsFirst) {
    EXPECT_EQ(host.call("get_positions")["ok"], json::array());
    // -1 does not fit a u32, and below 70000 is over the u16 limit of 65535; both must be refused
    // by name rather than wrapped, as 70000 would become 4464.
    EXPECT_EQ(host.call("get_candles", {{"mint", "M"}, {"limit", -1}})["err"],
              "invalid args `limit` for command `get_candles`: invalid value: integer `-1`, expected u32");
    EXPECT_EQ(host.call("register_wallet", json::object())["err"],
              "invalid args `walletPubkey` for command `register_wallet`: missing required key walletPubkey");
    EXPECT_EQ(host.call("request_exit_signal", {{"positionId", 1}, {"slippageBps", 70000}})["err"],
              "invalid args `slippageBps` for command `request_exit_signal`: invalid value: integer `70000`, "
              "expected u16");
}

TEST_F(Host, BalancesAreZeroAndDisconnectWithoutAStreamIsFine) {
    auto id = host.send("get_balances");
    // Compares the whole line, so member order, spacing and extra members count too: for id 7 it
    // must be {"id":7,"ok":{"sol_lamports":0,"usd1_units":0}}.
    EXPECT_EQ(host.wait_answer_text(id),
              R"({"id":)" + std::to_string(id) + R"(,"ok":{"sol_lamports":0,"usd1_units":0}})");
    EXPECT_TRUE(host.call("disconnect_stream")["ok"].is_null());
}

}  // namespace
}  // namespace quindarex
