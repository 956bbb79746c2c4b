/*
 * Pins down the exact JSON that positions and stream messages turn into, both in the state's
 * records and in the events for the interface. Record payloads follow a declared member order,
 * while the smaller event payloads list their keys alphabetically. Whole strings are compared, so
 * a change in order, in a null or in an omitted member fails a test. One test follows a raw frame
 * through parsing, handle and record to both outputs; the others build their structs directly. The
 * price history's limit and the launch platform's derivation are checked here too.
 */
#include "commands/stream/stream_events.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "sdk/stream/launch_platform.hpp"
#include "sdk/stream/parse_server_message.hpp"
#include "sdk/stream/position_handle.hpp"
#include "state/position_info.hpp"

namespace quindarex {
namespace {

namespace server = quindarex::stream_protocol::server;
using quindarex::PositionInfo;
using quindarex_sdk::stream::derive_launch_platform;

// A new record with only the members an opening needs; optional ones stay unset so that tests can
// see them left out. The mint ends in "bonk", which is why the expected JSON carries the platform
// "bonk_fun".
PositionInfo opened_position() {
    PositionInfo p;
    p.position_id = 42;
    p.token_account = "TokAcc";
    p.wallet_pubkey = "Wal";
    p.mint = "Mintbonk";
    p.tokens = 1000;
    p.entry_quote_units = 5000;
    p.launch_platform = derive_launch_platform(p.mint);
    p.quote_asset = "SOL";
    return p;
}

// The ending is matched with its case: "XyzBAGS" counts and "Xyzbags" does not, while for the
// other one only lower case counts. A mint that is nothing but the ending matches, and "bonkX"
// fails because the ending is not last.
TEST(LaunchPlatform, ExactEndingsOnly) {
    const struct {
        const char* mint;
        std::optional<std::string> want;
    } cases[] = {
        {"AbcDefbonk", "bonk_fun"}, {"bonk", "bonk_fun"},  {"XyzBAGS", "bags_fm"}, {"XyzBONK", std::nullopt},
        {"Xyzbags", std::nullopt},  {"onk", std::nullopt}, {"", std::nullopt},     {"bonkX", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(derive_launch_platform(c.mint), c.want) << c.mint;
}

// Unset optional members are left out altogether, but an empty history is written as [] and
// watched is written even when false. The opening event differs on both points.
TEST(PositionInfoJson, FreshPositionKeepsDeclaredOrderAndWritesWatchedFalse) {
    EXPECT_EQ(quindarex::position_info_json(opened_position()),
              R"({"position_id":42,"token_account":"TokAcc","wallet_pubkey":"Wal","mint":"Mintbonk","tokens":1000,)"
              R"("entry_quote_units":5000,"current_profit_units":0,"current_proceeds_units":0,"last_update_ms":0,)"
              R"("pnl_history":[],"launch_platform":"bonk_fun","watched":false,"quote_asset":"SOL"})");

    // With every optional member set, each one appears at its fixed place among the required ones,
    // not at the end: token_name, for instance, comes between pnl_history and launch_platform.
    PositionInfo full = opened_position();
    full.token_name = "Name";
    full.token_symbol = "SYM";
    full.token_decimals = 6;
    full.market_type = "pumpfun";
    full.token_price_quote = 7;
    full.market_cap_quote = 8;
    full.pool_liquidity_quote = 9;
    full.opened_at_ms = 10;
    full.liquidity_trend = "up";
    full.watched = true;
    full.mirror_source = "src";
    full.market_context = nlohmann::json{{"market_type", "pump_fun"}};
    // Profit, proceeds and time replace the current values and also become one history point; the
    // two absent prices leave 7 and 8 as they were.
    quindarex::apply_pnl_update(full, -250, 40, 1234, std::nullopt, std::nullopt);
    EXPECT_EQ(quindarex::position_info_json(full),
              R"({"position_id":42,"token_account":"TokAcc","wallet_pubkey":"Wal","mint":"Mintbonk","tokens":1000,)"
              R"("entry_quote_units":5000,"current_profit_units":-250,"current_proceeds_units":40,)"
              R"("last_update_ms":1234,"pnl_history":[{"time_ms":1234,"profit_units":-250,"proceeds_units":40}],)"
              R"("token_name":"Name","token_symbol":"SYM","token_decimals":6,"market_type":"pumpfun",)"
              R"("launch_platform":"bonk_fun","token_price_quote":7,"market_cap_quote":8,"pool_liquidity_quote":9,)"
              R"("opened_at_ms":10,"liquidity_trend":"up","watched":true,"mirror_source":"src","quote_asset":"SOL",)"
              R"("market_context":{"market_type":"pump_fun"}})");
}

TEST(PositionInfoPnl, UpdatesKeepPriceWhenAbsentAndCapTheHistoryAtTheNewest) {
    PositionInfo p = opened_position();
    p.token_price_quote = 11;
    p.market_cap_quote = 12;
    // The absent token price keeps 11, while the given market cap replaces 12 with 99.
    quindarex::apply_pnl_update(p, 5, 6, 100, std::nullopt, 99);
    EXPECT_EQ(p.token_price_quote, 11u);
    EXPECT_EQ(p.market_cap_quote, 99u);
    quindarex::apply_pnl_update(p, 5, 6, 50, 13, std::nullopt);  // an earlier time is appended all the same
    EXPECT_EQ(p.token_price_quote, 13u);
    EXPECT_EQ(p.market_cap_quote, 99u);
    // The last update's time follows the latest call, not the largest time, so it moves back from
    // 100 to 50.
    EXPECT_EQ(p.last_update_ms, 50u);
    ASSERT_EQ(p.pnl_history.size(), 2u);
    EXPECT_EQ(p.pnl_history.back().time_ms, 50u);

    // Two points are there already, so i running from 2 to 999 adds 998 and fills the history to
    // exactly 1000 without dropping any.
    for (std::uint64_t i = 2; i < quindarex::kPnlHistoryCap; ++i) {
        quindarex::apply_pnl_update(p, static_cast<std::int64_t>(i), i, 1000 + i, std::nullopt, std::nullopt);
    }
    ASSERT_EQ(p.pnl_history.size(), 1000u);
    EXPECT_EQ(p.pnl_history.front().time_ms, 100u);
    // The 1001st point pushes out the front one. Age means order of arrival: the point with time
    // 100 goes first, although the one behind it has the earlier time 50.
    quindarex::apply_pnl_update(p, -1, 0, 9999, std::nullopt, std::nullopt);
    ASSERT_EQ(p.pnl_history.size(), 1000u);
    EXPECT_EQ(p.pnl_history.front().time_ms, 50u) << "the oldest point went";
    EXPECT_EQ(p.pnl_history.back(), (quindarex::PnlDataPoint{9999, -1, 0}));
    EXPECT_EQ(p.tokens, 1000u);
}

// A position_opened frame through the session's handle to the state's record and the event: one record all the
// way, its members in the record's order, the handle's token program never written.
TEST(PositionInfoJson, AnOpeningReachesTheEventAndTheRecordWithEveryMember) {
    struct Case {
        const char* name;
        std::string frame;
        std::string event;   // "position-opened"
        std::string record;  // one entry of get_positions
    };
    // The quote mint inside the market context decides the quote asset: with this one the record
    // says "USD1", and the second case, which has no context, gets "SOL".
    const std::string usd1 = "USD1ttGY1N17NEEHLmELoaybftRBUSErhqYiQzvEmuB";
    // The event leaves out the profit members, the history and the market context, which only the
    // record carries. The frame's slot reaches neither. Inside the context the keys come out
    // sorted, config before pool, although the frame has them the other way round, and
    // "meteora_dbc" becomes the market type "meteoradbc".
    const std::vector<Case> cases = {
        {"every member",
         R"({"type":"position_opened","position_id":42,"wallet_pubkey":"Wal","mint":"Mintbonk",)"
         R"("token_account":"TokAcc","token_program":"Prog","tokens":1000,"entry_quote_units":5000,)"
         R"("market_context":{"market_type":"meteora_dbc","meteora_dbc":{"pool":"p","config":"c","quote_mint":")" +
             usd1 +
             R"("}},"token_name":"Name","token_symbol":"SYM","token_decimals":6,"token_price_quote":7,)"
             R"("market_cap_quote":8,"pool_liquidity_quote":9,"opened_at_ms":10,"watched":true,"mirror_source":"src",)"
             R"("slot":3})",
         R"({"position_id":42,"token_account":"TokAcc","wallet_pubkey":"Wal","mint":"Mintbonk","tokens":1000,)"
         R"("entry_quote_units":5000,"token_name":"Name","token_symbol":"SYM","token_decimals":6,)"
         R"("market_type":"meteoradbc","launch_platform":"bonk_fun","token_price_quote":7,"market_cap_quote":8,)"
         R"("pool_liquidity_quote":9,"opened_at_ms":10,"watched":true,"mirror_source":"src","quote_asset":"USD1"})",
         R"({"position_id":42,"token_account":"TokAcc","wallet_pubkey":"Wal","mint":"Mintbonk","tokens":1000,)"
         R"("entry_quote_units":5000,"current_profit_units":0,"current_proceeds_units":0,"last_update_ms":0,)"
         R"("pnl_history":[],"token_name":"Name","token_symbol":"SYM","token_decimals":6,)"
         R"("market_type":"meteoradbc","launch_platform":"bonk_fun","token_price_quote":7,"market_cap_quote":8,)"
         R"("pool_liquidity_quote":9,"opened_at_ms":10,"watched":true,"mirror_source":"src","quote_asset":"USD1",)"
         R"("market_context":{"market_type":"meteora_dbc","meteora_dbc":{"config":"c","pool":"p","quote_mint":")" +
             usd1 + R"("}}})"},
        {"the required members only",
         R"({"type":"position_opened","position_id":7,"wallet_pubkey":"W","mint":"M","token_account":"T",)"
         R"("tokens":1,"entry_quote_units":2,"slot":3})",
         R"({"position_id":7,"token_account":"T","wallet_pubkey":"W","mint":"M","tokens":1,"entry_quote_units":2,)"
         R"("quote_asset":"SOL"})",
         R"({"position_id":7,"token_account":"T","wallet_pubkey":"W","mint":"M","tokens":1,"entry_quote_units":2,)"
         R"("current_profit_units":0,"current_proceeds_units":0,"last_update_ms":0,"pnl_history":[],)"
         R"("watched":false,"quote_asset":"SOL"})"},
    };
    for (const auto& c : cases) {
        auto msg = quindarex_sdk::stream::parse_server_message(c.frame);
        ASSERT_TRUE(msg.ok()) << c.name << ": " << msg.error();
        // std::get throws if the frame was parsed as another kind of message, so a wrong type also
        // fails the test.
        const auto& opened = std::get<server::PositionOpened>(*msg);
        const auto handle = quindarex_sdk::stream::handle_from_message(opened);
        const PositionInfo info = position_info_from(handle, opened);
        EXPECT_EQ(write_position_opened(info), c.event) << c.name;
        EXPECT_EQ(position_info_json(info), c.record) << c.name;
        // Neither string contains the token program, so its way into the record needs a check of
        // its own.
        EXPECT_EQ(info.token_program, opened.token_program) << c.name;
    }
}

// Here a false watched is omitted, where position_info_json writes it. Members set later take
// their declared places: token_decimals goes before launch_platform and opened_at_ms after it.
TEST(StreamEvents, RecordPayloadsKeepDeclaredOrderAndLeaveOutFalseWatched) {
    PositionInfo p = opened_position();
    EXPECT_EQ(write_position_opened(p),
              R"({"position_id":42,"token_account":"TokAcc","wallet_pubkey":"Wal","mint":"Mintbonk","tokens":1000,)"
              R"("entry_quote_units":5000,"launch_platform":"bonk_fun","quote_asset":"SOL"})");
    p.watched = true;
    p.mirror_source = "m";
    p.token_decimals = 9;
    p.opened_at_ms = 3;
    EXPECT_EQ(write_position_opened(p),
              R"({"position_id":42,"token_account":"TokAcc","wallet_pubkey":"Wal","mint":"Mintbonk","tokens":1000,)"
              R"("entry_quote_units":5000,"token_decimals":9,"launch_platform":"bonk_fun","opened_at_ms":3,)"
              R"("watched":true,"mirror_source":"m","quote_asset":"SOL"})");

    // The first payload leaves out the missing signature, sell amount, level and mirror source as
    // well as the false watched. The quote asset is written as "SOL" although the test never sets
    // one.
    server::ExitSignalWithTx exit;
    exit.position_id = 77;  // the handle's id wins
    exit.mint = "M";
    exit.position_tokens = 500;
    exit.profit_units = -3;
    exit.reason = "stop_loss";
    exit.unsigned_tx_b64 = "AAA=";
    EXPECT_EQ(write_exit_signal(exit_signal_payload(42, exit, std::nullopt)),
              R"({"position_id":42,"unsigned_tx_b64":"AAA=","reason":"stop_loss","profit_units":-3,)"
              R"("quote_asset":"SOL","mint":"M","position_tokens":500})");
    // Once set, the optional members appear, with the signature ahead of quote_asset and the
    // others after position_tokens.
    exit.sell_tokens = 250;
    exit.level_index = 1;
    exit.watched = true;
    exit.mirror_source = "ms";
    EXPECT_EQ(write_exit_signal(exit_signal_payload(42, exit, "Sig")),
              R"({"position_id":42,"unsigned_tx_b64":"AAA=","reason":"stop_loss","profit_units":-3,)"
              R"("tx_signature":"Sig","quote_asset":"SOL","mint":"M","position_tokens":500,"sell_tokens":250,)"
              R"("level_index":1,"watched":true,"mirror_source":"ms"})");
}

TEST(StreamEvents, MapPayloadsListKeysAlphabeticallyWithTheirNullRules) {
    // Payloads are JSON text, so a plain status keeps its quotes and an event with nothing to say
    // carries null.
    EXPECT_EQ(stream_status_payload(true), R"("connected")");
    EXPECT_EQ(stream_status_payload(false), R"("reconnecting")");
    EXPECT_EQ(stream_disconnected_payload(), "null");
    EXPECT_EQ(stream_error_payload(server::Error{"rate", "slow \"down\""}),
              R"({"code":"rate","message":"slow \"down\""})");

    // Only the wallet, mint and token amount are passed on; the token account, the token program
    // and the last number are dropped.
    server::BalanceUpdate bal{"W", "M", "TA", "TP", 12, 99};
    EXPECT_EQ(balance_update_payload(bal), R"({"mint":"M","tokens":12,"wallet_pubkey":"W"})");

    server::PositionClosed closed;
    closed.position_id = 5;
    closed.wallet_pubkey = "W";
    closed.mint = "M";
    closed.reason = "sold";
    // The id given as an argument is written, not the message's own 5, and 0 is written like any
    // other id. The unset mirror source and false watched are left out rather than written as
    // null.
    EXPECT_EQ(position_closed_payload(0, closed),
              R"({"mint":"M","position_id":0,"reason":"sold","wallet_pubkey":"W"})");
    closed.mirror_source = "src";
    closed.watched = true;
    EXPECT_EQ(
        position_closed_payload(5, closed),
        R"({"mint":"M","mirror_source":"src","position_id":5,"reason":"sold","wallet_pubkey":"W","watched":true})");

    // The error text is fixed; what varies is the reason, which is passed through.
    EXPECT_EQ(exit_signal_failed_payload(4, "deadline"),
              R"({"error":"Transaction could not be signed or submitted","position_id":4,"reason":"deadline"})");

    // Absent prices are written as null here, unlike absent members of a position record, which
    // vanish. The argument 8 replaces the message's id 9, and the true watched is not written.
    server::PnlUpdate pnl{9, -7, 3, 1000, std::nullopt, std::nullopt, true};
    EXPECT_EQ(pnl_update_payload(8, pnl),
              R"({"market_cap_quote":null,"position_id":8,"proceeds_units":3,"profit_units":-7,)"
              R"("server_time_ms":1000,"token_price_quote":null})");
    pnl.token_price_quote = 1;
    pnl.market_cap_quote = 2;
    EXPECT_EQ(pnl_update_payload(8, pnl),
              R"({"market_cap_quote":2,"position_id":8,"proceeds_units":3,"profit_units":-7,)"
              R"("server_time_ms":1000,"token_price_quote":1})");
    // The widest numbers each member can hold.
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // Both ends of the 64-bit range must come out digit for digit, including the lowest signed
    // profit, whose magnitude does not fit a positive signed 64-bit number.
    server::PnlUpdate wide{kMax, std::numeric_limits<std::int64_t>::min(), kMax, kMax, kMax, kMax, false};
    EXPECT_EQ(pnl_update_payload(kMax, wide),
              R"({"market_cap_quote":18446744073709551615,"position_id":18446744073709551615,)"
              R"("proceeds_units":18446744073709551615,"profit_units":-9223372036854775808,)"
              R"("server_time_ms":18446744073709551615,"token_price_quote":18446744073709551615})");

    // JSON has no NaN, so the second band's coverage becomes null while the band itself stays.
    // Bands keep the order they were given in, 100 before 50, and only the keys within each are
    // sorted. The watched flag is not written.
    server::LiquiditySnapshot liq;
    liq.position_id = 3;
    liq.bands = {{100, 5000, 12.5}, {50, 10, std::numeric_limits<double>::quiet_NaN()}};
    liq.liquidity_trend = "falling";
    liq.server_time_ms = 77;
    liq.watched = true;
    EXPECT_EQ(liquidity_snapshot_payload(liq),
              R"({"bands":[{"coverage_pct":12.5,"max_tokens":5000,"slippage_bps":100},)"
              R"({"coverage_pct":null,"max_tokens":10,"slippage_bps":50}],"liquidity_trend":"falling",)"
              R"("position_id":3,"server_time_ms":77})");

    // The distinct numbers show which value lands under which key: 10 is the time, 20 the token
    // amount, 30 the quote amount and 40 the price. An absent maker or signature is written as
    // null, and watched is dropped.
    server::TradeTick tick{6, 10, "buy", 20, 30, 40, std::nullopt, std::nullopt, true};
    EXPECT_EQ(trade_tick_payload(tick),
              R"({"maker":null,"position_id":6,"price_quote":40,"quote_amount":30,"side":"buy","time_ms":10,)"
              R"("token_amount":20,"tx_signature":null})");
    tick.maker = "Mk";
    tick.tx_signature = "Tx";
    EXPECT_EQ(trade_tick_payload(tick),
              R"({"maker":"Mk","position_id":6,"price_quote":40,"quote_amount":30,"side":"buy","time_ms":10,)"
              R"("token_amount":20,"tx_signature":"Tx"})");
}

}  // namespace
}  // namespace quindarex
