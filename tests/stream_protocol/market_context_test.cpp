/*
 * Checks how a market context passes between JSON text and MarketContextMsg, in both directions.
 * ctx() parses a text into a JSON value and decodes the record from that value; context_failure()
 * builds on it and turns the outcome into one string to compare. Decoding is checked for the
 * accepted shapes and for exact error texts. Encoding is checked through encode_record(), which
 * keeps the declared order, and through market_context_to_json(), whose dump has sorted keys. Both
 * writers leave an absent venue out.
 */
#include "stream_protocol/market_context.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "stream_protocol/record_codec.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex::stream_protocol {
namespace {

// Shared tail of the unknown-variant errors. The tests compare whole strings, so the names and
// their order must match what the decoder lists.
const std::string kVenues =
    "one of `pump_fun`, `pump_swap`, `meteora_dbc`, `meteora_damm_v2`, `raydium_launchpad`, `raydium_cpmm`";

// Works in two stages: a syntax fault is a mistake in the test text and is flagged here, while
// record faults go back in the Result for the caller to examine. Repeated members have to survive
// json::parse(), because decode_record() is what reports them as duplicates.
Result<MarketContextMsg> ctx(const std::string& text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.ok()) << text;
    // EXPECT_TRUE does not leave the function, so this return keeps *v from being read after a
    // failed parse.
    if (!v.ok()) return err("unparsable test text");
    return decode_record<MarketContextMsg>(*v);
}

// A text that decodes against expectation yields "decoded: " plus its re-encoded record, which
// matches no expected error and shows in the failure output what was read.
std::string context_failure(const std::string& text) {
    auto r = ctx(text);
    return r.ok() ? "decoded: " + encode_record(*r) : r.error();
}

TEST(MarketContext, VenueRecordsAbsentNullOrPresent) {
    const std::string dbc = R"("market_type":"meteora_dbc","meteora_dbc":{"pool":"A","config":"B","quote_mint":"C"})";
    auto plain = ctx("{" + dbc + "}");
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain->market_type, MarketTypeMsg::MeteoraDbc);
    // Comparing an optional with a plain record also fails when the optional is empty, so presence
    // needs no check of its own.
    EXPECT_EQ(plain->meteora_dbc, (MeteoraDbcContextMsg{"A", "B", "C"}));
    EXPECT_FALSE(plain->pumpfun || plain->pumpswap || plain->meteora_damm_v2 || plain->raydium_launchpad ||
                 plain->raydium_cpmm);
    auto with_null = ctx("{" + dbc + R"(,"pumpfun":null})");
    ASSERT_TRUE(with_null.ok());
    EXPECT_EQ(*with_null, *plain);
    // An empty object counts as a present record, unlike null. PumpFunContextMsg has no members,
    // so its presence is all it can convey.
    auto with_empty = ctx("{" + dbc + R"(,"pumpfun":{}})");
    ASSERT_TRUE(with_empty.ok());
    EXPECT_TRUE(with_empty->pumpfun.has_value());
    // Undeclared members are skipped without a duplicate check, so x may stand twice. A declared
    // name given twice is an error, as FailureTexts shows.
    auto with_member = ctx("{" + dbc + R"(,"pumpfun":{"x":1,"x":2}})");
    ASSERT_TRUE(with_member.ok());
    EXPECT_TRUE(with_member->pumpfun.has_value());
    // An empty array is the positional form of a record with no members, so it too makes the venue
    // present.
    auto from_array = ctx(R"({"market_type":"pump_fun","pumpfun":[]})");
    ASSERT_TRUE(from_array.ok());
    EXPECT_TRUE(from_array->pumpfun.has_value());
    // Nothing ties the type to the records present.
    auto mixed = ctx(R"({"market_type":"raydium_cpmm","meteora_damm_v2":{"pool":"P"},"pumpswap":{"pool":"Q"}})");
    ASSERT_TRUE(mixed.ok());
    EXPECT_EQ(mixed->meteora_damm_v2->pool, "P");
    EXPECT_EQ(mixed->pumpswap->global_config, std::nullopt);
    EXPECT_FALSE(mixed->raydium_cpmm.has_value());
    // The array form fills all seven places in declared order: the type, then the six venues, with
    // null for an absent one. The pumpswap record is therefore the third element.
    auto positional = ctx(R"(["pump_swap",null,{"pool":"A","global_config":"G"},null,null,null,null])");
    ASSERT_TRUE(positional.ok()) << positional.error();
    EXPECT_EQ(positional->pumpswap, (PumpSwapContextMsg{"A", "G"}));
}

TEST(MarketContext, MarketTypeForms) {
    // A market type is either a plain string or an object with a single key whose value is null or
    // an empty object.
    const std::pair<const char*, MarketTypeMsg> ok_cases[] = {
        {R"("pump_fun")", MarketTypeMsg::PumpFun},
        {R"("raydium_launchpad")", MarketTypeMsg::RaydiumLaunchpad},
        {R"({"pump_fun":null})", MarketTypeMsg::PumpFun},
        {R"({"pump_swap":{}})", MarketTypeMsg::PumpSwap},
        {R"({"meteora_damm_v2":null})", MarketTypeMsg::MeteoraDammV2},
    };
    for (const auto& [type, expected] : ok_cases) {
        auto r = ctx(std::string(R"({"market_type":)") + type + "}");
        ASSERT_TRUE(r.ok()) << type << ": " << r.error();
        EXPECT_EQ(r->market_type, expected) << type;
    }
    // Going through kMarketTypes ties wire_name() to the decoder: the name written for a listed
    // type must read back as that same type.
    for (auto t : kMarketTypes) {
        auto r = ctx(R"({"market_type":")" + std::string(wire_name(t)) + "\"}");
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->market_type, t);
    }
    // Display names are spelled apart from wire names: PumpFun is shown as "PumpFun" but travels
    // as "pump_fun", and the decoder refuses the display spelling.
    EXPECT_EQ(display_name(MarketTypeMsg::PumpFun), "PumpFun");
    EXPECT_EQ(display_name(MarketTypeMsg::MeteoraDammV2), "MeteoraDammV2");
    EXPECT_EQ(display_name(MarketTypeMsg::RaydiumCpmm), "RaydiumCpmm");
}

TEST(MarketContext, FailureTexts) {
    // Array lengths have two wordings. Too few elements name the struct and its full count, too
    // many give "expected N elements in sequence". Optional members count as well: ["A"] for
    // pumpswap fails with length 1 of 2, although {"pool":"A"} alone is enough in the object form.
    // A null still counts as an occurrence, so pumpfun given as null and then as {} is a
    // duplicate.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"pumpfun":{}})", "missing field `market_type`"},
        {R"({"market_type":"pumpfun"})", "unknown variant `pumpfun`, expected " + kVenues},
        {R"({"market_type":"PumpFun"})", "unknown variant `PumpFun`, expected " + kVenues},
        {R"({"market_type":{"pump_fun":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"market_type":{"pump_fun":[]}})", "invalid type: sequence, expected unit"},
        {R"({"market_type":{"pump_fun":{"a":1}}})", "invalid type: map, expected unit"},
        {R"({"market_type":{"nope":null}})", "unknown variant `nope`, expected " + kVenues},
        {R"({"market_type":{}})", "invalid value: map, expected map with a single key"},
        {R"({"market_type":{"pump_fun":null,"pump_swap":null}})", "invalid value: map, expected map with a single key"},
        {R"({"market_type":5})", "invalid type: integer `5`, expected string or map"},
        {R"({"market_type":null})", "invalid type: null, expected string or map"},
        {R"({"market_type":"pump_fun","market_type":"pump_fun"})", "duplicate field `market_type`"},
        {R"({"market_type":"pump_fun","pumpfun":null,"pumpfun":{}})", "duplicate field `pumpfun`"},
        {R"({"market_type":"pump_swap","pumpswap":{"global_config":"G"}})", "missing field `pool`"},
        {R"({"market_type":"pump_swap","pumpswap":{"pool":"A","pool":"B"}})", "duplicate field `pool`"},
        {R"({"market_type":"pump_swap","pumpswap":{"pool":1}})", "invalid type: integer `1`, expected a string"},
        {R"({"market_type":"pump_swap","pumpswap":["A"]})",
         "invalid length 1, expected struct PumpSwapContextMsg with 2 elements"},
        {R"({"market_type":"pump_swap","pumpswap":"A"})",
         R"(invalid type: string "A", expected struct PumpSwapContextMsg)"},
        {R"({"market_type":"pump_fun","pumpfun":[1]})", "invalid length 1, expected 0 elements in sequence"},
        {R"({"market_type":"pump_fun","pumpfun":"x"})",
         R"(invalid type: string "x", expected struct PumpFunContextMsg)"},
        {R"({"market_type":"pump_fun","meteora_damm_v2":[]})",
         "invalid length 0, expected struct MeteoraDammV2ContextMsg with 1 element"},
        {R"({"market_type":"pump_fun","meteora_damm_v2":["A","B"]})",
         "invalid length 2, expected 1 element in sequence"},
        {R"({"market_type":"pump_fun","meteora_dbc":["A","B"]})",
         "invalid length 2, expected struct MeteoraDbcContextMsg with 3 elements"},
        {R"({"market_type":"pump_fun","raydium_launchpad":{"pool":"A","config":"B","platform":"C","quote_mint":"D"}})",
         "missing field `user_quote_account`"},
        {R"({"market_type":"pump_fun","raydium_launchpad":true})",
         "invalid type: boolean `true`, expected struct RaydiumLaunchpadContextMsg"},
        {R"({"market_type":"pump_fun","raydium_cpmm":["A","B","C"]})",
         "invalid length 3, expected struct RaydiumCpmmContextMsg with 4 elements"},
        {R"(["pump_fun"])", "invalid length 1, expected struct MarketContextMsg with 7 elements"},
        {R"(["pump_fun",null,null,null,null,null,null,null])", "invalid length 8, expected 7 elements in sequence"},
        {R"("pump_fun")", R"(invalid type: string "pump_fun", expected struct MarketContextMsg)"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(context_failure(text), expected) << text;
}

TEST(MarketContext, AFailureInsideFailsTheWholeMessageWithoutPosition) {
    // The market type is the only fault in this message, so the error can come from nowhere but
    // the nested record.
    auto r = decode_server_message(
        R"({"type":"position_opened","position_id":1,"wallet_pubkey":"W","mint":"M","token_account":"T",)"
        R"("tokens":5,"entry_quote_units":6,"slot":7,"market_context":{"market_type":"PumpFun"}})");
    ASSERT_FALSE(r.ok());
    // The nested error comes up unchanged, with neither the name of the enclosing member nor a
    // line and column.
    EXPECT_EQ(r.error(), "unknown variant `PumpFun`, expected " + kVenues);
}

TEST(MarketContext, WrittenInDeclaredOrder) {
    // The initializers follow the declared order, type first. A bare {} leaves a venue's optional
    // empty, whereas PumpFunContextMsg{} makes an empty record that is present and is written as
    // {}.
    MarketContextMsg swap{MarketTypeMsg::PumpSwap, {}, PumpSwapContextMsg{"A", std::nullopt}, {}, {}, {}, {}};
    EXPECT_EQ(encode_record(swap), R"({"market_type":"pump_swap","pumpswap":{"pool":"A"}})");
    // Within each record the values differ, so two swapped members would show in the text.
    MarketContextMsg all{MarketTypeMsg::RaydiumCpmm,
                         PumpFunContextMsg{},
                         PumpSwapContextMsg{"p", "g"},
                         MeteoraDbcContextMsg{"p", "c", "q"},
                         MeteoraDammV2ContextMsg{"p"},
                         RaydiumLaunchpadContextMsg{"p", "c", "pl", "q", "u"},
                         RaydiumCpmmContextMsg{"p", "c", "q", "u"}};
    EXPECT_EQ(
        encode_record(all),
        R"({"market_type":"raydium_cpmm","pumpfun":{},"pumpswap":{"pool":"p","global_config":"g"},)"
        R"("meteora_dbc":{"pool":"p","config":"c","quote_mint":"q"},"meteora_damm_v2":{"pool":"p"},)"
        R"("raydium_launchpad":{"pool":"p","config":"c","platform":"pl","quote_mint":"q","user_quote_account":"u"},)"
        R"("raydium_cpmm":{"pool":"p","config":"c","quote_mint":"q","user_quote_account":"u"}})");
    // Reading the text back must give an equal record, which ties the encoder's names and shapes
    // to those the decoder accepts.
    auto back = ctx(encode_record(all));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, all);
}

TEST(MarketContext, InMemoryJsonHasSortedKeysAndNoAbsentVenues) {
    MarketContextMsg pump{MarketTypeMsg::PumpFun, PumpFunContextMsg{}, {}, {}, {}, {}, {}};
    auto j = market_context_to_json(pump);
    // The two members are market_type and pumpfun; the five empty venues add no null entries.
    EXPECT_EQ(j.size(), 2u);
    EXPECT_EQ(json::dump(j), R"({"market_type":"pump_fun","pumpfun":{}})");
    MarketContextMsg bare{MarketTypeMsg::MeteoraDbc, {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(json::dump(market_context_to_json(bare)), R"({"market_type":"meteora_dbc"})");
    MarketContextMsg all{MarketTypeMsg::RaydiumLaunchpad,
                         PumpFunContextMsg{},
                         PumpSwapContextMsg{"p", std::nullopt},
                         MeteoraDbcContextMsg{"p", "c", "q"},
                         MeteoraDammV2ContextMsg{"p"},
                         RaydiumLaunchpadContextMsg{"p", "c", "pl", "q", "u"},
                         {}};
    // Keys are sorted at both levels: meteora_damm_v2 comes before meteora_dbc because "da" sorts
    // before "db", and config comes before pool, where encode_record() writes pool first.
    EXPECT_EQ(
        json::dump(market_context_to_json(all)),
        R"({"market_type":"raydium_launchpad","meteora_damm_v2":{"pool":"p"},)"
        R"("meteora_dbc":{"config":"c","pool":"p","quote_mint":"q"},"pumpfun":{},"pumpswap":{"pool":"p"},)"
        R"("raydium_launchpad":{"config":"c","platform":"pl","pool":"p","quote_mint":"q","user_quote_account":"u"}})");
}

}  // namespace
}  // namespace quindarex::stream_protocol
