/*
 * Pins the exact JSON text of client and server messages. Most tests build a message by position,
 * encode it and compare the whole string, so member order, omitted members and number forms are
 * all part of the contract; a change in any of them breaks a golden text. The last tests go
 * through decode_server_message() as well, to show that what is read can be written back and that
 * what is written can be read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "stream_protocol/client_message.hpp"
#include "stream_protocol/record_codec.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex::stream_protocol {
namespace {

// Leaves liquidity_guard and take_profit_levels at their defaults. The golden texts therefore show
// "liquidity_guard":false, while the empty list of levels does not appear at all.
StrategyConfigMsg strategy(double target, double stop, double trailing, double breakeven) {
    StrategyConfigMsg s;
    s.target_profit_pct = target;
    s.stop_loss_pct = stop;
    s.trailing_stop_pct = trailing;
    s.sell_on_graduation = true;
    s.breakeven_trail_pct = breakeven;
    return s;
}

TEST(ClientEncode, GoldenTexts) {
    // Whole numbers in floating-point members keep a fraction, so 25 is written as 25.0, while the
    // integer tip stays 1000000. The last {} is an empty watch list, which is left out here.
    client::Configure configure{{"W"}, strategy(25, 5, 0, 20), "helius_sender", 1000000, {}};
    EXPECT_EQ(
        encode_client_message(configure),
        R"({"type":"configure","wallet_pubkeys":["W"],"strategy":{"target_profit_pct":25.0,"stop_loss_pct":5.0,)"
        R"("trailing_stop_pct":0.0,"sell_on_graduation":true,"liquidity_guard":false,"breakeven_trail_pct":20.0},)"
        R"("send_mode":"helius_sender","tip_lamports":1000000})");
    // Here the empty list is written as [], unlike in configure: the list is this message's whole
    // content.
    EXPECT_EQ(encode_client_message(client::UpdateWatchWallets{}),
              R"({"type":"update_watch_wallets","watch_wallets":[]})");
    // An absent optional drops out with its key. The variants that follow set the two optionals
    // separately and together, so their order is fixed as well.
    EXPECT_EQ(encode_client_message(client::RequestExitSignal{42, std::nullopt, std::nullopt}),
              R"({"type":"request_exit_signal","position_id":42})");
    EXPECT_EQ(encode_client_message(client::RequestExitSignal{42, std::nullopt, 300}),
              R"({"type":"request_exit_signal","position_id":42,"slippage_bps":300})");
    EXPECT_EQ(encode_client_message(client::RequestExitSignal{7, "T", 1}),
              R"({"type":"request_exit_signal","position_id":7,"token_account":"T","slippage_bps":1})");
    // Both members are optional, so the tag alone is a complete message.
    EXPECT_EQ(encode_client_message(client::ClosePosition{}), R"({"type":"close_position"})");
    EXPECT_EQ(encode_client_message(client::ClosePosition{3, "T"}),
              R"({"type":"close_position","position_id":3,"token_account":"T"})");
    EXPECT_EQ(encode_client_message(client::UpdateWallets{}), R"({"type":"update_wallets","wallet_pubkeys":[]})");
    EXPECT_EQ(encode_client_message(client::UpdateWallets{{"A", "B"}}),
              R"({"type":"update_wallets","wallet_pubkeys":["A","B"]})");
    EXPECT_EQ(encode_client_message(client::Ping{1700000000000}), R"({"type":"ping","client_time_ms":1700000000000})");
    WatchWalletEntryMsg p{"P", AutoBuyConfigMsg{"W", 100000000, 5000000}};
    // encode_record() writes a record as it stands inside a message, without a "type" member.
    EXPECT_EQ(
        encode_record(p),
        R"({"pubkey":"P","auto_buy":{"wallet_pubkey":"W","amount_quote_units":100000000,"amount_usd1_units":5000000}})");
    EXPECT_EQ(encode_record(WatchWalletEntryMsg{"Q", AutoBuyConfigMsg{"W", 1, std::nullopt}}),
              R"({"pubkey":"Q","auto_buy":{"wallet_pubkey":"W","amount_quote_units":1}})");
    EXPECT_EQ(encode_record(WatchWalletEntryMsg{"R", std::nullopt}), R"({"pubkey":"R"})");
}

TEST(ClientEncode, OptionalAndEmptyRules) {
    // The send mode and the tip always stand; an empty watch list does not, except in update_watch_wallets.
    client::Configure bare{{}, StrategyConfigMsg{}, std::nullopt, std::nullopt, {}};
    // The absent send mode and tip are written as null, whereas the absent optionals of
    // request_exit_signal vanish. Optionals therefore do not share one rule, and a new one needs
    // its own choice.
    EXPECT_EQ(
        encode_client_message(bare),
        R"({"type":"configure","wallet_pubkeys":[],"strategy":{"target_profit_pct":0.0,"stop_loss_pct":0.0,)"
        R"("trailing_stop_pct":0.0,"sell_on_graduation":false,"liquidity_guard":false,"breakeven_trail_pct":0.0},)"
        R"("send_mode":null,"tip_lamports":null})");
    // A tip of 0 is a value and not an absence, so it is written as 0 and not as null.
    client::Configure watching{{"W"}, StrategyConfigMsg{}, "rpc", 0, {WatchWalletEntryMsg{"P", std::nullopt}}};
    std::string text = encode_client_message(watching);
    // The searched piece runs to the closing brace, which also fixes watch_wallets as the last
    // member.
    EXPECT_NE(text.find(R"("send_mode":"rpc","tip_lamports":0,"watch_wallets":[{"pubkey":"P"}]})"), std::string::npos)
        << text;
    client::UpdateWatchWallets two{{WatchWalletEntryMsg{"P", std::nullopt}, WatchWalletEntryMsg{"Q", std::nullopt}}};
    EXPECT_EQ(encode_client_message(two),
              R"({"type":"update_watch_wallets","watch_wallets":[{"pubkey":"P"},{"pubkey":"Q"}]})");
}

TEST(ClientEncode, StrategyLadderAndFloats) {
    StrategyConfigMsg s = strategy(25, 5, 0, 20);
    // A filled ladder appears between sell_on_graduation and liquidity_guard. The 1e-7 checks the
    // exponent form for small numbers.
    s.take_profit_levels = {{50, 25, 0}, {100.5, 50, 1e-7}};
    s.liquidity_guard = true;
    EXPECT_EQ(
        encode_client_message(client::UpdateStrategy{s}),
        R"({"type":"update_strategy","strategy":{"target_profit_pct":25.0,"stop_loss_pct":5.0,)"
        R"("trailing_stop_pct":0.0,"sell_on_graduation":true,"take_profit_levels":[{"profit_pct":50.0,)"
        R"("sell_pct":25.0,"trailing_stop_pct":0.0},{"profit_pct":100.5,"sell_pct":50.0,"trailing_stop_pct":1e-7}],)"
        R"("liquidity_guard":true,"breakeven_trail_pct":20.0}})");
    // JSON has no NaN or infinity, so both become null. The other two fix where the notation
    // changes: 1e20 is written as 1e+20, and 0.00001 stays in plain digits although 1e-7 above
    // does not.
    StrategyConfigMsg odd = strategy(std::nan(""), std::numeric_limits<double>::infinity(), 1e20, 0.00001);
    EXPECT_EQ(encode_client_message(client::UpdatePositionStrategy{9, odd}),
              R"({"type":"update_position_strategy","position_id":9,"strategy":{"target_profit_pct":null,)"
              R"("stop_loss_pct":null,"trailing_stop_pct":1e+20,"sell_on_graduation":true,"liquidity_guard":false,)"
              R"("breakeven_trail_pct":0.00001}})");
}

TEST(ServerEncode, DeclaredOrderAndOmissions) {
    // The two nullopt members and a false watched are all left out, so a reader has to take a
    // missing watched as false.
    server::PositionClosed closed{1, "W", "M", std::nullopt, "tp", std::nullopt, 2, false};
    EXPECT_EQ(encode_server_message(closed),
              R"({"type":"position_closed","position_id":1,"wallet_pubkey":"W","mint":"M","reason":"tp","slot":2})");
    // Set in the opposite order to the text: token_account still comes before reason and watched
    // comes last, because the order follows the declaration.
    closed.watched = true;
    closed.token_account = "T";
    EXPECT_EQ(encode_server_message(closed),
              R"({"type":"position_closed","position_id":1,"wallet_pubkey":"W","mint":"M","token_account":"T",)"
              R"("reason":"tp","slot":2,"watched":true})");
    // The 0 for proceeds_units is written, since zero is a real value there. The nullopt before
    // market_cap_quote leaves no gap and no null.
    server::PnlUpdate pnl{3, -5, 0, 4, std::nullopt, 6, false};
    EXPECT_EQ(encode_server_message(pnl),
              R"({"type":"pnl_update","position_id":3,"profit_units":-5,"proceeds_units":0,"server_time_ms":4,)"
              R"("market_cap_quote":6})");
    server::LiquiditySnapshot snap{1, {SlippageBandMsg{100, 5, 50}}, "up", 2, false};
    EXPECT_EQ(encode_server_message(snap),
              R"({"type":"liquidity_snapshot","position_id":1,"bands":[{"slippage_bps":100,"max_tokens":5,)"
              R"("coverage_pct":50.0}],"liquidity_trend":"up","server_time_ms":2})");
    // The limits have different values, so two swapped members would show in the text.
    server::HelloOk hello{1, 2, LimitsMsg{1, 2, 3, 4, 5, 6, 7}};
    EXPECT_EQ(encode_server_message(hello),
              R"({"type":"hello_ok","session_id":1,"server_time_ms":2,"limits":{"hi_capacity":1,"pnl_flush_ms":2,)"
              R"("max_positions_per_session":3,"max_wallets_per_session":4,"max_positions_per_wallet":5,)"
              R"("max_sessions_per_api_key":6,"max_watch_wallets_per_session":7}})");
    EXPECT_EQ(encode_server_message(server::Error{"E1", "bad"}), R"({"type":"error","code":"E1","message":"bad"})");
    // variant_name() gives the type's own name, not the tag on the wire: "ExitSignalWithTx" and
    // not "exit_signal_with_tx".
    EXPECT_EQ(variant_name(ServerMessage(server::Error{})), "Error");
    EXPECT_EQ(variant_name(ServerMessage(server::ExitSignalWithTx{})), "ExitSignalWithTx");
}

TEST(ServerEncode, TextEscapes) {
    server::Error e{"q\"b\\", std::string("\b\f\n\r\t\x01\x1f") + "\xc3\xa9\xe2\x82\xac/"};
    EXPECT_EQ(encode_server_message(e),
              "{\"type\":\"error\",\"code\":\"q\\\"b\\\\\",\"message\":"
              "\"\\b\\f\\n\\r\\t\\u0001\\u001f\xc3\xa9\xe2\x82\xac/\"}");
}

TEST(ServerEncode, DecodedMessageWrittenBackDropsWhatIsNotDeclared) {
    // The tag is in third place and `extra` is undeclared, yet the text decodes. On the way back
    // `extra` is gone, the null tx_signature and the false watched are left out, and the members
    // stand in declared order.
    auto r = decode_server_message(
        R"({"watched":false,"extra":[1],"type":"trade_tick","tx_signature":null,"position_id":1,"time_ms":2,)"
        R"("side":"buy","token_amount":3,"quote_amount":4,"price_quote":5,"maker":"K"})");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(encode_server_message(*r),
              R"({"type":"trade_tick","position_id":1,"time_ms":2,"side":"buy","token_amount":3,"quote_amount":4,)"
              R"("price_quote":5,"maker":"K"})");
}

TEST(ServerEncode, EveryVariantRoundTrips) {
    // The one filled context matches the market type; the others stay empty.
    MarketContextMsg ctx{MarketTypeMsg::MeteoraDbc, {}, {}, MeteoraDbcContextMsg{"P", "C", "Q"}, {}, {}, {}};
    // watched is true where it occurs, and optional members such as token_account hold values.
    // Left at their defaults they would come back equal even if the writer forgot them. The list
    // is kept by hand, so a new kind of message has to be added here to be covered. The 0.1 also
    // checks that a floating-point value survives being written as text.
    const ServerMessage all[] = {
        server::HelloOk{1, 2, LimitsMsg{1, 2, 3, 4, 5, 6, 7}},
        server::Pong{5},
        server::Error{"c", "m"},
        server::PnlUpdate{1, -2, 3, 4, 5, 6, true},
        server::LiquiditySnapshot{1, {SlippageBandMsg{1, 2, 0.1}}, "t", 4, true},
        server::TradeTick{1, 2, "sell", 3, 4, 5, "m", "s", true},
        server::BalanceUpdate{"W", "M", "A", "P", 1, 2},
        server::PositionOpened{1, "W", "M", "A", "P", 2, 3, ctx, "n", "s", 9, 4, 5, 6, 7, 8, true, "S"},
        server::PositionClosed{1, "W", "M", "A", "r", "S", 2, true},
        server::ExitSignalWithTx{1, 2, "W", "M", "A", "P", 3, -4, "r", 5, ctx, "AQID", 6, 7, "S", true},
    };
    for (const auto& m : all) {
        std::string text = encode_server_message(m);
        auto back = decode_server_message(text);
        // Stops before the result is dereferenced and prints the text that could not be read back.
        ASSERT_TRUE(back.ok()) << text << ": " << back.error();
        EXPECT_EQ(*back, m) << text;
    }
}

}  // namespace
}  // namespace quindarex::stream_protocol
