/*
 * Checks how balance answers from a node are read and how the combined result is written, using
 * JSON literals and no network. Answers pass through a conversion helper into the readers, and the
 * resulting values are fed to the writer. The readers are lenient: odd or missing members become
 * defaults or are dropped, and no error is raised.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/transfer/transfer_commands.hpp"
#include "core/json/write.hpp"

namespace quindarex::transfer {
namespace {

using nlohmann::json;

// The readers take the toolkit's form of an answer; these answers are written in the second library's notation.
std::vector<TokenAccountInfo> tokens_of(const json& answer) {
    // The qualified name is needed because plain json means the nlohmann type in this scope.
    return tokens_from_accounts_answer(quindarex::json::from_nlohmann(answer));
}
std::uint64_t lamports_of(const json& answer) {
    return lamports_from_balance_answer(quindarex::json::from_nlohmann(answer));
}

// Wraps the info object in the nesting that the reader walks: account, data, parsed, info.
json account(const json& info) { return {{"account", {{"data", {{"parsed", {{"info", info}}}}}}}}; }

TEST(TokenBalances, ZeroAmountsAreDroppedAndMissingMembersReadAsDefaults) {
    // An account is dropped when its amount text is exactly "0", or when the amount is missing or
    // not text. The comparison is not numeric, so "00" and "0.0" stay. A missing mint becomes
    // empty text and missing decimals become 0, which leaves four of the eight entries.
    json answer = {{"result",
                    {{"value", json::array({
                                   account({{"mint", "M1"}, {"tokenAmount", {{"amount", "1500"}, {"decimals", 6}}}}),
                                   account({{"mint", "M2"}, {"tokenAmount", {{"amount", "0"}, {"decimals", 9}}}}),
                                   account({{"mint", "M3"}, {"tokenAmount", {{"amount", "00"}, {"decimals", 2}}}}),
                                   account({{"mint", "M4"}, {"tokenAmount", {{"amount", "0.0"}}}}),
                                   account({{"mint", "M5"}}),
                                   account({{"tokenAmount", {{"amount", "7"}, {"decimals", 261}}}}),
                                   account({{"mint", 5}, {"tokenAmount", {{"amount", 7}, {"decimals", -1}}}}),
                                   json("junk"),
                               })}}}};
    auto tokens = tokens_of(answer);
    std::vector<TokenAccountInfo> expected = {
        {"M1", "1500", 6, std::nullopt},
        {"M3", "00", 2, std::nullopt},
        {"M4", "0.0", 0, std::nullopt},
        {"", "7", 5, std::nullopt},  // 261 cut to its low 8 bits
    };
    EXPECT_EQ(tokens, expected);
    // The symbol is left out of the output when it is unset, rather than written as null.
    EXPECT_EQ(write_token_balances({12, tokens}),
              R"({"sol_lamports":12,"tokens":[{"mint":"M1","amount":"1500","decimals":6},)"
              R"({"mint":"M3","amount":"00","decimals":2},{"mint":"M4","amount":"0.0","decimals":0},)"
              R"({"mint":"","amount":"7","decimals":5}]})");
    // A value that is not an array, or an answer that is not an object, reads as no tokens.
    EXPECT_TRUE(tokens_of(json{{"result", {{"value", json::object()}}}}).empty());
    EXPECT_TRUE(tokens_of(json::array()).empty());
}

TEST(TokenBalances, LamportsAreANonNegativeIntegerOrZero) {
    struct Case {
        const char* answer;
        std::uint64_t expected;
    };
    // The first case is the largest 64-bit unsigned value and must survive without rounding.
    // Negative, fractional and quoted numbers give 0, as does a missing result.
    const Case cases[] = {
        {R"({"result":{"context":{"slot":1},"value":18446744073709551615}})", 18446744073709551615ull},
        {R"({"result":{"value":5}})", 5},
        {R"({"result":{"value":-5}})", 0},
        {R"({"result":{"value":1.5}})", 0},
        {R"({"result":{"value":"5"}})", 0},
        {R"({"result":5})", 0},
        {R"({"id":1})", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lamports_of(json::parse(c.answer)), c.expected) << c.answer;
    }
    // A default-constructed balance writes zero lamports and an empty array, so both members are
    // present even with nothing to report.
    EXPECT_EQ(write_token_balances({}), R"({"sol_lamports":0,"tokens":[]})");
    EXPECT_EQ(write_token_balances({1, {{"M", "1", 0, std::string("SYM")}}}),
              R"({"sol_lamports":1,"tokens":[{"mint":"M","amount":"1","decimals":0,"symbol":"SYM"}]})");
}

}  // namespace
}  // namespace quindarex::transfer
