/*
 * Decodes whole server messages from text and checks either the values read or the exact error.
 * Texts that must decode go through decode_as(), which also checks the variant; texts that must
 * not go through decode_failure(). The tests cover the object form, where the type tag may stand
 * anywhere, and the array form, where the tag comes first and the members follow by position.
 * Errors about the top-level kind, the tag or the syntax end in a line and column, while errors
 * about members carry no position.
 */
#include <gtest/gtest.h>

#include <string>

#include "stream_protocol/server_message.hpp"

namespace quindarex::stream_protocol {
namespace {

// Shared tail of the unknown-tag errors. It is compared as part of a whole string, so a new
// message type or a changed order in the decoder has to be repeated here.
const std::string kTagList =
    "one of `hello_ok`, `pong`, `error`, `pnl_update`, `liquidity_snapshot`, `trade_tick`, `balance_update`, "
    "`position_opened`, `position_closed`, `exit_signal_with_tx`";

// The seven values run from 1 to 7 in declared order and are all different, so a member read into
// the wrong field shows up in the comparison with LimitsMsg{1, 2, 3, 4, 5, 6, 7}.
const std::string kLimits =
    R"({"hi_capacity":1,"pnl_flush_ms":2,"max_positions_per_session":3,"max_wallets_per_session":4,)"
    R"("max_positions_per_wallet":5,"max_sessions_per_api_key":6,"max_watch_wallets_per_session":7})";

// T is the variant the text must decode into. On a mismatch the test is marked as failed but goes
// on with a default T, so T must be default constructible, and the checks that follow may fail as
// well.
template <class T>
T decode_as(const std::string& text) {
    auto r = decode_server_message(text);
    EXPECT_TRUE(r.ok()) << text << " -> " << (r.ok() ? "" : r.error());
    // Both conditions guard the std::get below: the first against reading a failed Result, the
    // second against the exception thrown for a wrong alternative.
    if (!r.ok() || !std::holds_alternative<T>(*r)) {
        ADD_FAILURE() << "not the expected variant: " << text;
        return T{};
    }
    return std::get<T>(*r);
}

// An unexpected success comes back as "decoded: " plus the re-encoded message, so it differs from
// the expected error and shows what was accepted.
std::string decode_failure(const std::string& text) {
    auto r = decode_server_message(text);
    if (r.ok()) return "decoded: " + encode_server_message(*r);
    return r.error();
}

TEST(ServerDecode, TagMayStandAnywhereAndUndeclaredMembersAreSkipped) {
    EXPECT_EQ(decode_as<server::Pong>(R"({"type":"pong","server_time_ms":5})").server_time_ms, 5u);
    // Here the member comes before the tag that says how to read it, so the decoder cannot judge
    // members in the order in which they arrive.
    EXPECT_EQ(decode_as<server::Pong>(R"({"server_time_ms":5,"type":"pong"})").server_time_ms, 5u);
    EXPECT_EQ(
        decode_as<server::Pong>(R"( {"extra":{"a":[1,{"b":null}]},"type":"pong","server_time_ms":5} )").server_time_ms,
        5u);
    EXPECT_EQ(decode_as<server::Pong>("\t\r\n{\"type\":\"p\\u006fng\",\"server_time_ms\":7}\n").server_time_ms, 7u);
    // `watched` is no member of a balance update: skipped like any other.
    auto b = decode_as<server::BalanceUpdate>(
        R"({"type":"balance_update","wallet_pubkey":"W","mint":"M","tokens":9,"slot":10,"watched":true})");
    EXPECT_EQ(b.wallet_pubkey, "W");
    EXPECT_EQ(b.token_account, std::nullopt);
    EXPECT_EQ(b.tokens, 9u);
}

TEST(ServerDecode, OptionalMembersAbsentOrNullAndWatchedDefaults) {
    auto absent = decode_as<server::PositionClosed>(
        R"({"type":"position_closed","position_id":1,"wallet_pubkey":"W","mint":"M","reason":"tp","slot":2})");
    auto nulls = decode_as<server::PositionClosed>(
        R"({"type":"position_closed","position_id":1,"wallet_pubkey":"W","mint":"M","token_account":null,)"
        R"("reason":"tp","mirror_source":null,"slot":2})");
    // An absent optional member and an explicit null must give equal messages, so a client cannot
    // tell the two apart after decoding.
    EXPECT_EQ(absent, nulls);
    EXPECT_EQ(absent.token_account, std::nullopt);
    EXPECT_EQ(absent.mirror_source, std::nullopt);
    // An absent `watched` reads as false. It is a plain boolean and not an optional, so unlike
    // token_account it does not take null; FailureTexts holds that case.
    EXPECT_FALSE(absent.watched);
    auto watched = decode_as<server::PositionClosed>(
        R"({"type":"position_closed","position_id":1,"wallet_pubkey":"W","mint":"M","reason":"tp","slot":2,)"
        R"("watched":true,"token_account":"T"})");
    EXPECT_TRUE(watched.watched);
    EXPECT_EQ(watched.token_account, "T");
}

TEST(ServerDecode, IntegerRangesAndSigns) {
    // The position id is the largest u64, 2^64 - 1, which a detour through double would round. The
    // negative profit shows that profit_units is signed.
    auto pnl = decode_as<server::PnlUpdate>(
        R"({"type":"pnl_update","position_id":18446744073709551615,"profit_units":-250,"proceeds_units":0,)"
        R"("server_time_ms":1,"token_price_quote":3})");
    EXPECT_EQ(pnl.position_id, 18446744073709551615u);
    EXPECT_EQ(pnl.profit_units, -250);
    EXPECT_EQ(pnl.token_price_quote, 3u);
    EXPECT_EQ(pnl.market_cap_quote, std::nullopt);
    // The smallest i64 must be read whole. A parser that reads the digits as a positive i64 and
    // then negates them would overflow, since 9223372036854775808 is one above the i64 maximum.
    auto min = decode_as<server::PnlUpdate>(
        R"({"type":"pnl_update","position_id":1,"profit_units":-9223372036854775808,"proceeds_units":0,)"
        R"("server_time_ms":1})");
    EXPECT_EQ(min.profit_units, INT64_MIN);
    // 255 is the top of the u8 range; 256 is refused in FailureTexts. The message carries no
    // market_context, which is optional here.
    auto opened = decode_as<server::PositionOpened>(
        R"({"type":"position_opened","position_id":1,"wallet_pubkey":"W","mint":"M","token_account":"T",)"
        R"("tokens":5,"entry_quote_units":6,"token_decimals":255,"slot":7})");
    EXPECT_EQ(opened.token_decimals, 255);
    EXPECT_EQ(opened.market_context, std::nullopt);
}

TEST(ServerDecode, ListsAndNestedRecords) {
    // An empty list is a valid value for bands, whereas leaving the member out is an error.
    auto snap = decode_as<server::LiquiditySnapshot>(
        R"({"type":"liquidity_snapshot","position_id":1,"bands":[],"liquidity_trend":"up","server_time_ms":2})");
    EXPECT_TRUE(snap.bands.empty());
    // The two bands use different forms, an object and an array, so the form is chosen for each
    // element. The whole number 50 is accepted for the floating-point coverage_pct, and 65535 is
    // the top of the u16 range.
    auto two = decode_as<server::LiquiditySnapshot>(
        R"({"type":"liquidity_snapshot","position_id":1,"liquidity_trend":"flat","server_time_ms":2,"bands":[)"
        R"({"slippage_bps":100,"max_tokens":5,"coverage_pct":50},[65535,6,12.5]]})");
    ASSERT_EQ(two.bands.size(), 2u);
    EXPECT_EQ(two.bands[0], (SlippageBandMsg{100, 5, 50.0}));
    EXPECT_EQ(two.bands[1], (SlippageBandMsg{65535, 6, 12.5}));
    auto hello =
        decode_as<server::HelloOk>(R"({"type":"hello_ok","session_id":1,"server_time_ms":2,"limits":)" + kLimits + "}");
    EXPECT_EQ(hello.limits, (LimitsMsg{1, 2, 3, 4, 5, 6, 7}));
    // A nested record may take the array form inside a message in object form. The undeclared
    // limits_extra must not be mistaken for limits.
    auto hello_arr = decode_as<server::HelloOk>(
        R"({"type":"hello_ok","session_id":1,"server_time_ms":2,"limits":[1,2,3,4,5,6,7],"limits_extra":1})");
    EXPECT_EQ(hello_arr.limits, hello.limits);
    // Undeclared members are skipped inside nested records too, even when they stand first.
    auto extra = decode_as<server::HelloOk>(
        R"({"type":"hello_ok","session_id":1,"server_time_ms":2,"limits":{"x":[],"hi_capacity":1,"pnl_flush_ms":2,)"
        R"("max_positions_per_session":3,"max_wallets_per_session":4,"max_positions_per_wallet":5,)"
        R"("max_sessions_per_api_key":6,"max_watch_wallets_per_session":7}})");
    EXPECT_EQ(extra.limits, hello.limits);
}

TEST(ServerDecode, ArrayForm) {
    // The tag takes the first place, and the message's own members are counted from the element
    // after it.
    EXPECT_EQ(decode_as<server::Pong>(R"(["pong",5])").server_time_ms, 5u);
    // The trailing `watched` may be left off; every other position must be filled, optional ones with null.
    auto closed = decode_as<server::PositionClosed>(R"(["position_closed",1,"W","M",null,"tp",null,2])");
    EXPECT_EQ(closed.reason, "tp");
    EXPECT_FALSE(closed.watched);
    // With all eight members given, mirror_source is "S" in sixth place, between the reason and
    // the slot. The values must follow this declared order, since nothing in the array names them.
    auto watched = decode_as<server::PositionClosed>(R"(["position_closed",1,"W","M","T","tp","S",2,true])");
    EXPECT_TRUE(watched.watched);
    EXPECT_EQ(watched.mirror_source, "S");
    auto hello = decode_as<server::HelloOk>(R"(["hello_ok",1,2,[1,2,3,4,5,6,7]])");
    EXPECT_EQ(hello.limits.max_watch_wallets_per_session, 7u);
}

// Only the last member may be left off in the array form; a `watched` that is not last must stand, and a
// short array is told by the number of elements it gave.
TEST(ServerDecode, ArrayFormWatchedOnlyLeftOffAtTheEnd) {
    // Holds 16 members after the tag, up to and including the slot. The message has 18, with
    // `watched` and then mirror_source still to come.
    const std::string opened = R"(["position_opened",1,"W","M","T",null,5,6,null,null,null,null,null,null,null,null,7)";
    // The error counts the 16 elements given, without the tag.
    EXPECT_EQ(decode_failure(opened + "]"),
              "invalid length 16, expected struct variant ServerMessage::PositionOpened with 18 elements");
    // Adding `watched` gives 17. The array is still too short: mirror_source is last, and being
    // optional does not let it be left off.
    EXPECT_EQ(decode_failure(opened + ",true]"),
              "invalid length 17, expected struct variant ServerMessage::PositionOpened with 18 elements");
    // One element too many changes the wording: 19 were given, and the text no longer names the
    // variant.
    EXPECT_EQ(decode_failure(opened + ",true,null,1]"), "invalid length 19, expected 18 elements in sequence");
    auto full = decode_as<server::PositionOpened>(opened + ",true,\"S\"]");
    EXPECT_TRUE(full.watched);
    EXPECT_EQ(full.mirror_source, "S");
    EXPECT_EQ(full.slot, 7u);

    // Holds 15 of the 16 members, all but the closing `watched`, so it is complete with or without
    // it.
    const std::string exit = R"(["exit_signal_with_tx",1,2,"W","M",null,null,3,-4,"r",5,null,"AA==",null,9,null)";
    auto left_off = decode_as<server::ExitSignalWithTx>(exit + "]");
    EXPECT_FALSE(left_off.watched);
    EXPECT_EQ(left_off.profit_units, -4);
    EXPECT_EQ(left_off.level_index, 9u);
    EXPECT_TRUE(decode_as<server::ExitSignalWithTx>(exit + ",true]").watched);
    // With the last null dropped as well, only 14 members are given. The default for `watched`
    // covers a gap of one, not of two.
    EXPECT_EQ(decode_failure(R"(["exit_signal_with_tx",1,2,"W","M",null,null,3,-4,"r",5,null,"AA==",null,9])"),
              "invalid length 14, expected struct variant ServerMessage::ExitSignalWithTx with 16 elements");
}

TEST(ServerDecode, NumbersBeyond64BitsAreFloats) {
    // 2^64 is one above the u64 maximum, so the number is read as a double. The error therefore
    // speaks of a wrong type and prints the rounded value, not the digits of the text.
    EXPECT_EQ(decode_failure(R"({"type":"pong","server_time_ms":18446744073709551616})"),
              "invalid type: floating point `1.8446744073709552e19`, expected u64");
    // One below the i64 minimum fits no 64-bit integer and becomes a float too. By contrast,
    // 9223372036854775808 still fits u64 and is reported in FailureTexts as an integer with an
    // invalid value.
    EXPECT_EQ(decode_failure(R"({"type":"pnl_update","position_id":1,"profit_units":-9223372036854775809,)"
                      R"("proceeds_units":0,"server_time_ms":1})"),
              "invalid type: floating point `-9.223372036854776e18`, expected i64");
    // A large float is printed in its shortest form, 1e21, although the text spells out all the
    // zeros.
    EXPECT_EQ(decode_failure(R"({"type":"pong","server_time_ms":1000000000000000000000})"),
              "invalid type: floating point `1e21`, expected u64");
}

// Pairs an input with its complete error text. The members are strings and not literals because
// many rows are put together from a head or a tag list.
struct Case {
    std::string text;
    std::string expected;
};

TEST(ServerDecode, FailureTexts) {
    // The heads end in a comma, so a row adds its own members and the closing brace. This one
    // leaves out profit_units, which the rows using it supply; the other two rows add an optional
    // member that is out of range.
    const std::string pnl_head = R"({"type":"pnl_update","position_id":1,"proceeds_units":0,"server_time_ms":1,)";
    const std::string opened_head =
        R"({"type":"position_opened","position_id":1,"wallet_pubkey":"W","mint":"M","token_account":"T",)"
        R"("tokens":5,"entry_quote_units":6,"slot":7,)";
    const std::string exit_head =
        R"({"type":"exit_signal_with_tx","session_id":1,"position_id":2,"wallet_pubkey":"W","mint":"M",)"
        R"("position_tokens":3,"profit_units":4,"reason":"r","triggered_at_ms":5,"unsigned_tx_b64":"AA==",)";
    // Columns count from 1 and name the last character taken in: in {"type":3} that is the 3 in
    // column 9, and for a repeated tag it is the closing quote of the second key in column 21.
    // Empty text gives column 0. A number that is an integer but out of range is an "invalid
    // value", while one written as a float is an "invalid type" even if it is whole, as with 1.0
    // or 1e3. In the array form a left-out member shifts the rest: without token_account, "tp"
    // lands there and the slot 2 is read as the reason.
    const Case cases[] = {
        // The top-level kind.
        {"5", "invalid type: integer `5`, expected internally tagged enum ServerMessage at line 1 column 1"},
        {R"("pong")",
         R"(invalid type: string "pong", expected internally tagged enum ServerMessage at line 1 column 6)"},
        {" null", "invalid type: null, expected internally tagged enum ServerMessage at line 1 column 5"},
        {"true x", "invalid type: boolean `true`, expected internally tagged enum ServerMessage at line 1 column 4"},
        // The tag.
        {R"({"server_time_ms":5})", "missing field `type` at line 1 column 20"},
        {"[]", "missing field `type` at line 1 column 2"},
        {R"({"type":"pong","type":"pong","server_time_ms":5})", "duplicate field `type` at line 1 column 21"},
        {R"({"type":3})", "invalid type: integer `3`, expected variant identifier at line 1 column 9"},
        {R"({"type":null})", "invalid type: null, expected variant identifier at line 1 column 12"},
        {"[3,5]", "invalid type: integer `3`, expected variant identifier at line 1 column 2"},
        {R"({"type":"Pong","server_time_ms":5})",
         "unknown variant `Pong`, expected " + kTagList + " at line 1 column 14"},
        {R"({"type":"heartbeat"})", "unknown variant `heartbeat`, expected " + kTagList + " at line 1 column 19"},
        // A bad tag wins over faults before it and behind it, syntax included.
        {R"({"server_time_ms":"x","type":"bogus"})",
         "unknown variant `bogus`, expected " + kTagList + " at line 1 column 36"},
        {R"({"type":"bogus","x":})", "unknown variant `bogus`, expected " + kTagList + " at line 1 column 15"},
        {R"(["bogus",)", "unknown variant `bogus`, expected " + kTagList + " at line 1 column 8"},
        // Members: no position.
        {R"({"type":"pong"})", "missing field `server_time_ms`"},
        {R"({"server_time_ms":"x","type":"pong"})", R"(invalid type: string "x", expected u64)"},
        {R"({"type":"pong","server_time_ms":"5"})", R"(invalid type: string "5", expected u64)"},
        {R"({"type":"pong","server_time_ms":1.5})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"type":"pong","server_time_ms":1.0})", "invalid type: floating point `1.0`, expected u64"},
        {R"({"type":"pong","server_time_ms":1e3})", "invalid type: floating point `1000.0`, expected u64"},
        {R"({"type":"pong","server_time_ms":null})", "invalid type: null, expected u64"},
        {R"({"type":"pong","server_time_ms":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"type":"pong","server_time_ms":5,"server_time_ms":6})", "duplicate field `server_time_ms`"},
        {R"({"type":"error","code":5,"message":"m"})", "invalid type: integer `5`, expected a string"},
        {R"({"type":"error","code":"c"})", "missing field `message`"},
        {pnl_head + R"("profit_units":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {pnl_head + R"("profit_units":1,"watched":null})", "invalid type: null, expected a boolean"},
        {pnl_head + R"("profit_units":1,"watched":1})", "invalid type: integer `1`, expected a boolean"},
        {pnl_head + R"("profit_units":1,"token_price_quote":"1"})", R"(invalid type: string "1", expected u64)"},
        {opened_head + R"("token_decimals":256})", "invalid value: integer `256`, expected u8"},
        {exit_head + R"("level_index":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"type":"hello_ok","server_time_ms":1})", "missing field `session_id`"},
        {R"({"type":"hello_ok","session_id":1,"server_time_ms":1})", "missing field `limits`"},
        {R"({"type":"hello_ok","session_id":1,"server_time_ms":1,"limits":null})",
         "invalid type: null, expected struct LimitsMsg"},
        {R"({"type":"hello_ok","session_id":1,"server_time_ms":1,"limits":[1,2,3,4,5,6]})",
         "invalid length 6, expected struct LimitsMsg with 7 elements"},
        {R"({"type":"hello_ok","session_id":1,"server_time_ms":1,"limits":[1,2,3,4,5,6,7,8]})",
         "invalid length 8, expected 7 elements in sequence"},
        {R"({"type":"hello_ok","session_id":1,"server_time_ms":1,"limits":[4294967296,2,3,4,5,6,7]})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"type":"hello_ok","session_id":1,"server_time_ms":1,"limits":[1,5.0,3,4,5,6,7]})",
         "invalid type: floating point `5.0`, expected u64"},
        {R"({"type":"hello_ok","session_id":1,"server_time_ms":1,"limits":{"hi_capacity":1}})",
         "missing field `pnl_flush_ms`"},
        {R"({"type":"liquidity_snapshot","position_id":1,"bands":{},"liquidity_trend":"t","server_time_ms":2})",
         "invalid type: map, expected a sequence"},
        {R"({"type":"liquidity_snapshot","position_id":1,"liquidity_trend":"t","server_time_ms":2})",
         "missing field `bands`"},
        {R"({"type":"liquidity_snapshot","position_id":1,"bands":[[65536,1,1]],"liquidity_trend":"t","server_time_ms":2})",
         "invalid value: integer `65536`, expected u16"},
        {R"({"type":"liquidity_snapshot","position_id":1,"bands":[[-1,1,1]],"liquidity_trend":"t","server_time_ms":2})",
         "invalid value: integer `-1`, expected u16"},
        {R"({"type":"liquidity_snapshot","position_id":1,"bands":[[1,1,"x"]],"liquidity_trend":"t","server_time_ms":2})",
         R"(invalid type: string "x", expected f64)"},
        {R"({"type":"liquidity_snapshot","position_id":1,"bands":[true],"liquidity_trend":"t","server_time_ms":2})",
         "invalid type: boolean `true`, expected struct SlippageBandMsg"},
        // The array form.
        {R"(["pong"])", "invalid length 0, expected struct variant ServerMessage::Pong with 1 element"},
        {R"(["pong",5,6])", "invalid length 2, expected 1 element in sequence"},
        {R"(["hello_ok",1])", "invalid length 1, expected struct variant ServerMessage::HelloOk with 3 elements"},
        {R"(["error","c","m","x"])", "invalid length 3, expected 2 elements in sequence"},
        {R"(["position_closed",1,"W","M","tp",2])", R"(invalid type: integer `2`, expected a string)"},
        {R"(["pong","5"])", R"(invalid type: string "5", expected u64)"},
        // Faults of the text itself.
        {R"({"type":"pong","server_time_ms":5} {})", "trailing characters at line 1 column 36"},
        {R"({"type":"pong","server_time_ms":5}{"type":"pong","server_time_ms":5})",
         "trailing characters at line 1 column 35"},
        {R"({"type":"pong","server_time_ms":5)", "EOF while parsing an object at line 1 column 33"},
        {R"({"type":"pong","server_time_ms":)", "EOF while parsing a value at line 1 column 32"},
        {R"({"type":"pong","server_time_ms":5,"x":"abc)", "EOF while parsing a string at line 1 column 42"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{\n\"type\":\"pong\",\n\"server_time_ms\": x}", "expected value at line 3 column 19"},
        // A member fault is found before text after the value.
        {R"({"type":"pong"} x)", "missing field `server_time_ms`"},
    };
    // The whole text is compared, so a position that appears on a member error fails the row just
    // as a wrong message does.
    for (const auto& c : cases) EXPECT_EQ(decode_failure(c.text), c.expected) << c.text;
}

TEST(ServerDecode, NestingLimit) {
    // The outer object is one level and the brackets add levels - 1 more: nested(127) has 126
    // pairs inside the object. They sit in the undeclared member x, so the limit is tested on a
    // value that is skipped.
    auto nested = [](int levels) {
        std::string inner(static_cast<std::size_t>(levels - 1), '[');
        inner += std::string(static_cast<std::size_t>(levels - 1), ']');
        return R"({"type":"pong","server_time_ms":5,"x":)" + inner + "}";
    };
    // 127 levels are the deepest that pass, and 128 are refused.
    EXPECT_EQ(decode_as<server::Pong>(nested(127)).server_time_ms, 5u);
    std::string deep = decode_failure(nested(128));
    // rfind with start 0 can match only at the beginning, so this is a prefix test. The exact
    // column is left open.
    EXPECT_EQ(deep.rfind("recursion limit exceeded at line 1 column ", 0), 0u) << deep;
    // Input this deep must come back as an ordinary error. A parser that recursed for each bracket
    // without a limit could run out of stack.
    EXPECT_EQ(decode_failure(std::string(100000, '[')).rfind("recursion limit exceeded", 0), 0u);
}

}  // namespace
}  // namespace quindarex::stream_protocol
