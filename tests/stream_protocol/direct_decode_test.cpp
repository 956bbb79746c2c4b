/*
 * Holds the direct reader of server messages to the general one. decode_server_message_direct()
 * returns whether it answers for a text; decode_server_message() must give the general reader's
 * result for every case in the table, whichever way the text took. The table therefore pins two
 * things at once: that both ways agree, and which texts go the direct way. A second test looks at
 * the members of one decoded message and writes it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream_protocol/server_message.hpp"

namespace quindarex::stream_protocol {
namespace {

struct DirectCase {
    const char* what;
    std::string text;
    bool direct;  // whether the direct reader answers for it
};

// The numbers sit on the edges of their types: 18446744073709551615 is the largest unsigned 64-bit
// value, -9223372036854775808 the smallest signed one, and 4294967295 the largest unsigned 32-bit
// one. token_account and watched are left out on purpose, so that the defaults for absent members
// can be checked too.
const std::string kDirectExit =
    R"({"type":"exit_signal_with_tx","session_id":9,"position_id":4412,"wallet_pubkey":"W","mint":"M",)"
    R"("token_program":"T","position_tokens":18446744073709551615,"profit_units":-9223372036854775808,)"
    R"("reason":"stop_loss","triggered_at_ms":5,"unsigned_tx_b64":"AQID","sell_tokens":6,"level_index":4294967295})";

// Each text either goes the direct way to the very message the general reader makes, or is left to it whole
// (its failure text included); which way each takes is part of the case.
TEST(DirectDecode, ReadsThePlainFormAsTheGeneralReaderAndLeavesEveryOtherText) {
    // A false here says that the direct reader declines, not that the text is bad: the general
    // reader can take a text whose tag is not first or which has an undeclared member. Several
    // declined numbers lie one step past an accepted edge, such as 18446744073709551616,
    // -9223372036854775809, and 256 for token_decimals. Members may change places as long as the
    // tag stays first.
    const std::vector<DirectCase> cases = {
        {"the service's exit", kDirectExit, true},
        {"blanks between tokens",
         " {\n\"type\" : \"pnl_update\" ,\t\"position_id\":1,\"profit_units\":-0,\"proceeds_units\":2,"
         "\"server_time_ms\":3,\"token_price_quote\":null,\"watched\":true }\r\n",
         true},
        {"nested records and lists",
         R"({"type":"exit_signal_with_tx","session_id":1,"position_id":2,"wallet_pubkey":"W","mint":"M",)"
         R"("position_tokens":3,"profit_units":4,"reason":"r","triggered_at_ms":5,"unsigned_tx_b64":"",)"
         R"("market_context":{"market_type":"pump_swap","pumpswap":{"pool":"P","global_config":null},"pumpfun":{}}})",
         true},
        {"members in another order",
         R"({"type":"pnl_update","server_time_ms":3,"proceeds_units":2,"position_id":1,)"
         R"("profit_units":1})",
         true},
        {"the tag not first", R"({"server_time_ms":5,"type":"pong"})", false},
        {"the array form", R"(["pong",5])", false},
        {"an undeclared member", R"({"type":"pong","server_time_ms":5,"extra":1})", false},
        {"a member twice", R"({"type":"pong","server_time_ms":5,"server_time_ms":6})", false},
        {"the tag twice", R"({"type":"pong","server_time_ms":5,"type":"pong"})", false},
        {"an escape in a string", R"({"type":"error","code":"c","message":"a\"b"})", false},
        {"an escaped tag", R"({"type":"p\u006fng","server_time_ms":5})", false},
        {"a multi-byte character", "{\"type\":\"error\",\"code\":\"c\",\"message\":\"\xc3\xa9\"}", false},
        {"a control character", "{\"type\":\"error\",\"code\":\"c\",\"message\":\"a\tb\"}", false},
        {"a fraction", R"({"type":"pong","server_time_ms":5.0})", false},
        {"an exponent", R"({"type":"pong","server_time_ms":5e0})", false},
        {"a leading zero", R"({"type":"pong","server_time_ms":05})", false},
        {"beyond 64 bits", R"({"type":"pong","server_time_ms":18446744073709551616})", false},
        {"beyond the member's range",
         R"({"type":"position_opened","position_id":1,"wallet_pubkey":"W","mint":"M",)"
         R"("token_account":"A","tokens":1,"entry_quote_units":1,"token_decimals":256,)"
         R"("slot":1})",
         false},
        {"below i64",
         R"({"type":"pnl_update","position_id":1,"profit_units":-9223372036854775809,)"
         R"("proceeds_units":2,"server_time_ms":3})",
         false},
        {"a negative unsigned", R"({"type":"pong","server_time_ms":-1})", false},
        {"a required member missing", R"({"type":"pong"})", false},
        {"null for a required member", R"({"type":"pong","server_time_ms":null})", false},
        {"a floating-point member",
         R"({"type":"liquidity_snapshot","position_id":1,"bands":[{"slippage_bps":1,)"
         R"("max_tokens":2,"coverage_pct":0.5}],"liquidity_trend":"up","server_time_ms":3})",
         false},
        {"a market type as a map",
         R"({"type":"exit_signal_with_tx","session_id":1,"position_id":2,"wallet_pubkey":"W","mint":"M",)"
         R"("position_tokens":3,"profit_units":4,"reason":"r","triggered_at_ms":5,"unsigned_tx_b64":"",)"
         R"("market_context":{"market_type":{"pump_fun":null}}})",
         false},
        {"an unknown tag", R"({"type":"ping","server_time_ms":5})", false},
        {"a trailing comma", R"({"type":"pong","server_time_ms":5,})", false},
        {"text behind the object", R"({"type":"pong","server_time_ms":5} x)", false},
        {"a cut text", R"({"type":"pong","server_time_ms":5)", false},
        {"a literal run on",
         R"({"type":"pnl_update","position_id":1,"profit_units":1,"proceeds_units":2,)"
         R"("server_time_ms":3,"watched":truex})",
         false},
    };
    for (const auto& c : cases) {
        // Puts the case's name into each failure message, since all cases share the same checks.
        SCOPED_TRACE(c.what);
        ServerMessage direct;
        const bool answered = decode_server_message_direct(c.text, direct);
        EXPECT_EQ(answered, c.direct);
        auto general = decode_server_message_general(c.text);
        auto decoded = decode_server_message(c.text);
        // An ASSERT, because the branches below read the value or the error of both results and
        // need them to be of the same kind.
        ASSERT_EQ(decoded.ok(), general.ok());
        if (general.ok()) {
            EXPECT_EQ(*decoded, *general);
            // `direct` is compared just when the reader answered; after a false its content means
            // nothing.
            if (answered) {
                EXPECT_EQ(direct, *general);
            }
        } else {
            // The direct reader has no failure text to give, so it must decline a text that the
            // general reader refuses. The caller then gets the general reader's error unchanged.
            EXPECT_FALSE(answered);
            EXPECT_EQ(decoded.error(), general.error());
        }
    }
}

TEST(DirectDecode, TheServicesExitHoldsEveryMemberItCarries) {
    ServerMessage m;
    // Stops on failure, since std::get below throws when the message holds another alternative.
    ASSERT_TRUE(decode_server_message_direct(kDirectExit, m));
    const auto& e = std::get<server::ExitSignalWithTx>(m);
    EXPECT_EQ(e.position_id, 4412u);
    // The text has no token_account, and absence reads as nullopt. In the same way the absent
    // watched reads as false.
    EXPECT_EQ(e.token_account, std::nullopt);
    EXPECT_EQ(e.token_program, "T");
    EXPECT_EQ(e.position_tokens, 18446744073709551615u);
    EXPECT_EQ(e.profit_units, INT64_MIN);
    EXPECT_EQ(e.unsigned_tx_b64, "AQID");
    EXPECT_EQ(e.level_index, 4294967295u);
    EXPECT_FALSE(e.watched);
    // What the writer makes of it is again the plain form.
    ServerMessage again;
    // Closes the circle: the writer leaves out absent members and adds no form that the direct
    // reader would decline, so its output can be read the fast way.
    ASSERT_TRUE(decode_server_message_direct(encode_server_message(m), again));
    EXPECT_EQ(again, m);
}

}  // namespace
}  // namespace quindarex::stream_protocol
