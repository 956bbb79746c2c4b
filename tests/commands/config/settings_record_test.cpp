/*
 * Pins the exact text of the settings record in its two forms, the indented file and the compact
 * command answer, and checks that reading either gives the same record back. One record with
 * unusual values in its members is compared with two literal texts, so a change in member order,
 * number format or the treatment of unset members shows up as a difference. A new member of the
 * record has to be added to the builder and to both literals together.
 */
#include <gtest/gtest.h>

#include "state/app_config_json.hpp"

namespace quindarex {
namespace {

// Every member away from its default, a watched wallet with and one without a label, one key given and one not.
AppConfig every_member_set() {
    // astralane_api_key is not set here and must appear as null in both texts. An unset label of a
    // watched wallet is treated differently: the member is left out.
    AppConfig c;
    c.api_key = "key-1";
    c.rpc_url = "https://rpc.example/?a=1";
    c.wallet_pubkeys = {"W1", "W2"};
    c.strategy.target_profit_enabled = false;
    c.strategy.target_profit_pct = 30.0;
    c.strategy.stop_loss_enabled = false;
    c.strategy.stop_loss_pct = 7.5;
    c.strategy.trailing_stop_enabled = true;
    c.strategy.trailing_stop_pct = 0.1;
    // The values test number formatting: 50.0 keeps its ".0", 33.3 is written in its shortest
    // form, and 2.5e-7 has no padded exponent such as e-07.
    c.strategy.take_profit_levels = {TakeProfitLevel{50.0, 25.0, 0.0}, TakeProfitLevel{100.0, 33.3, 2.5e-7}};
    c.strategy.liquidity_guard = true;
    c.strategy.breakeven_trail_enabled = true;
    c.strategy.breakeven_trail_pct = 12.0;
    c.send_mode = "rpc";
    // This is 2^64 - 1, the largest 64-bit value. A detour through double would round it to
    // 18446744073709551616, so it has to be read and written as an integer.
    c.tip_lamports = 18446744073709551615ull;
    c.astralane_region = "fr";
    c.sell_on_graduation = false;
    c.deadline_timeout_enabled = false;
    c.deadline_timeout_sec = 60;
    c.currency = "eur";
    c.show_usd1 = true;
    c.show_tray_icon = false;
    c.notification_sound = false;
    c.connect_on_startup = false;
    c.sentry_enabled = false;
    c.auto_lock_minutes = 15;
    // Two sides of the switch to exponent form: 1e16 is written as 1e+16, while 0.00001 stays a
    // plain decimal.
    c.quick_buy_amounts_sol = {1e16, 0.00001};
    // An empty list is written as [] on one line, even in the indented form.
    c.quick_buy_amounts_usd1 = {};
    c.quick_sell_pcts = {10};
    // The largest value that fits in 16 unsigned bits.
    c.slippage_bps = 65535;
    c.mirror_usd1 = true;
    c.separate_mirror = true;
    c.watch_wallets = {WatchWalletConfig{"P1", std::nullopt, 0.2, 6.0, false},
                       WatchWalletConfig{"P2", std::string("Fr\"iend\n"), 1.0, 5.0, true}};
    return c;
}

// The settings file as the earlier writer of the settings wrote this record, byte for byte.
const char* kEveryMemberFile = R"({
  "api_key": "key-1",
  "rpc_url": "https://rpc.example/?a=1",
  "wallet_pubkeys": [
    "W1",
    "W2"
  ],
  "strategy": {
    "target_profit_enabled": false,
    "target_profit_pct": 30.0,
    "stop_loss_enabled": false,
    "stop_loss_pct": 7.5,
    "trailing_stop_enabled": true,
    "trailing_stop_pct": 0.1,
    "take_profit_levels": [
      {
        "profit_pct": 50.0,
        "sell_pct": 25.0,
        "trailing_stop_pct": 0.0
      },
      {
        "profit_pct": 100.0,
        "sell_pct": 33.3,
        "trailing_stop_pct": 2.5e-7
      }
    ],
    "liquidity_guard": true,
    "breakeven_trail_enabled": true,
    "breakeven_trail_pct": 12.0
  },
  "send_mode": "rpc",
  "tip_lamports": 18446744073709551615,
  "astralane_api_key": null,
  "astralane_region": "fr",
  "sell_on_graduation": false,
  "deadline_timeout_enabled": false,
  "deadline_timeout_sec": 60,
  "currency": "eur",
  "show_usd1": true,
  "show_tray_icon": false,
  "notification_sound": false,
  "connect_on_startup": false,
  "sentry_enabled": false,
  "auto_lock_minutes": 15,
  "quick_buy_amounts_sol": [
    1e+16,
    0.00001
  ],
  "quick_buy_amounts_usd1": [],
  "quick_sell_pcts": [
    10
  ],
  "slippage_bps": 65535,
  "mirror_usd1": true,
  "separate_mirror": true,
  "watch_wallets": [
    {
      "pubkey": "P1",
      "buy_amount": 0.2,
      "buy_amount_usd1": 6.0,
      "enabled": false
    },
    {
      "pubkey": "P2",
      "label": "Fr\"iend\n",
      "buy_amount": 1.0,
      "buy_amount_usd1": 5.0,
      "enabled": true
    }
  ]
})";

// The compact form of command answers, as the earlier writer gave it.
const char* kEveryMemberCompact =
    R"({"api_key":"key-1","rpc_url":"https://rpc.example/?a=1","wallet_pubkeys":["W1","W2"],)"
    R"("strategy":{"target_profit_enabled":false,"target_profit_pct":30.0,"stop_loss_enabled":false,)"
    R"("stop_loss_pct":7.5,"trailing_stop_enabled":true,"trailing_stop_pct":0.1,"take_profit_levels":[)"
    R"({"profit_pct":50.0,"sell_pct":25.0,"trailing_stop_pct":0.0},)"
    R"({"profit_pct":100.0,"sell_pct":33.3,"trailing_stop_pct":2.5e-7}],"liquidity_guard":true,)"
    R"("breakeven_trail_enabled":true,"breakeven_trail_pct":12.0},"send_mode":"rpc",)"
    R"("tip_lamports":18446744073709551615,"astralane_api_key":null,"astralane_region":"fr",)"
    R"("sell_on_graduation":false,"deadline_timeout_enabled":false,"deadline_timeout_sec":60,"currency":"eur",)"
    R"("show_usd1":true,"show_tray_icon":false,"notification_sound":false,"connect_on_startup":false,)"
    R"("sentry_enabled":false,"auto_lock_minutes":15,"quick_buy_amounts_sol":[1e+16,0.00001],)"
    R"("quick_buy_amounts_usd1":[],"quick_sell_pcts":[10],"slippage_bps":65535,"mirror_usd1":true,)"
    R"("separate_mirror":true,"watch_wallets":[{"pubkey":"P1","buy_amount":0.2,"buy_amount_usd1":6.0,)"
    R"("enabled":false},{"pubkey":"P2","label":"Fr\"iend\n","buy_amount":1.0,"buy_amount_usd1":5.0,)"
    R"("enabled":true}]})";

TEST(SettingsRecord, WritesTheEarlierFileAndAnswerTextsAndReadsThemBack) {
    const AppConfig c = every_member_set();
    EXPECT_EQ(config_to_file_text(c), kEveryMemberFile);
    EXPECT_EQ(config_to_compact(c), kEveryMemberCompact);
    // The reader must accept both layouts, since whitespace carries no meaning in JSON.
    for (const char* text : {kEveryMemberFile, kEveryMemberCompact}) {
        auto back = config_from_text(text);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, c);
        // config_fault has to agree with the reader: a text that loads must not be reported as
        // faulty.
        EXPECT_FALSE(config_fault(text).has_value());
    }
}

TEST(SettingsRecord, DefaultsRoundTrip) {
    const AppConfig d = AppConfig::default_config();
    auto back = config_from_text(config_to_file_text(d));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, d);
    // Writing the record again after reading must give the same text, so loading and saving
    // untouched settings does not alter the file.
    EXPECT_EQ(config_to_file_text(*back), config_to_file_text(d));
}

}  // namespace
}  // namespace quindarex
