/*
 * Sends settings changes to a headless host and then reads the saved file from the test itself.
 * Both sides must resolve the same folders, so the temporary home is created first and handed to
 * the host through its environment. One host serves the whole sequence, which is why get_config
 * must show the sum of the earlier changes.
 */
#include <gtest/gtest.h>

#include "settings/settings_file.hpp"
#include "tests/support/headless_process.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

// An answer line without its id.
nlohmann::json answer(nlohmann::json a) {
    // With the id removed, the rest of an answer can be compared as a whole, whatever id the call
    // was given.
    a.erase("id");
    return a;
}

// The settings changes as the interface makes them: through the host, answered and written to the file.
TEST(HeadlessSettings, ChangesAreAnsweredKeptAndSaved) {
    test::TempHome home;
    test::HeadlessProcess host{{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string()}};
    // Blankness is judged on the trimmed text, but the key itself is kept untrimmed, as " key "
    // shows further down.
    EXPECT_EQ(answer(host.call("save_api_key", {{"key", "   "}})),
              (nlohmann::json{{"err", "API key cannot be empty"}}));
    EXPECT_EQ(answer(host.call("save_api_key", {{"key", " key "}})), (nlohmann::json{{"ok", nullptr}}));
    EXPECT_EQ(answer(host.call("update_active_wallets", {{"walletPubkeys", {"W1", "W2"}}})),
              (nlohmann::json{{"ok", nullptr}}));
    nlohmann::json strategy = {
        {"target_profit_pct", 30}, {"stop_loss_pct", 4}, {"trailing_stop_pct", 10}, {"trailing_stop_enabled", false}};
    EXPECT_EQ(answer(host.call("update_strategy", {{"strategy", strategy}})), (nlohmann::json{{"ok", nullptr}}));
    nlohmann::json wallets = nlohmann::json::array({{{"pubkey", "P"}, {"label", "x"}}});
    EXPECT_EQ(answer(host.call("update_watch_wallets", {{"wallets", wallets}})), (nlohmann::json{{"ok", nullptr}}));
    auto bad = host.call("update_strategy", {{"strategy", "fast"}});
    EXPECT_TRUE(bad.contains("err")) << bad.dump();

    auto config = host.call("get_config");
    ASSERT_TRUE(config.contains("ok")) << config.dump();
    EXPECT_EQ(config["ok"]["api_key"], " key ");
    EXPECT_EQ(config["ok"]["wallet_pubkeys"], (nlohmann::json{"W1", "W2"}));
    EXPECT_EQ(config["ok"]["strategy"]["trailing_stop_pct"], 10.0);
    EXPECT_EQ(config["ok"]["watch_wallets"][0]["label"], "x");
    // The host must end with exit code 0 before the file is read, so the comparison below sees its
    // final state.
    EXPECT_EQ(host.finish(), 0);

    AppConfig saved = load_config_from_disk();
    EXPECT_EQ(saved.api_key, " key ");
    EXPECT_EQ(saved.wallet_pubkeys, (std::vector<std::string>{"W1", "W2"}));
    EXPECT_EQ(saved.strategy.target_profit_pct, 30.0);
    EXPECT_FALSE(saved.strategy.trailing_stop_enabled);
    ASSERT_EQ(saved.watch_wallets.size(), 1u);
    EXPECT_EQ(saved.watch_wallets[0].pubkey, "P");
}

}  // namespace
}  // namespace quindarex
