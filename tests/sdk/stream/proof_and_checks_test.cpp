/*
 * Checks small pieces that need no connection: the signed text that proves ownership of a wallet,
 * the rules for strategy thresholds, the builder's handling of take-profit levels and the escaping
 * of log fields. The proof can take its time as an argument, so its expected text can be written
 * out in full.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cmath>

#include "core/encoding/base58.hpp"
#include "core/log/log.hpp"
#include "sdk/stream/strategy_checks.hpp"
#include "sdk/stream/strategy_config_builder.hpp"
#include "sdk/stream/wallet_proof.hpp"

namespace quindarex::test {
namespace {

namespace sp = stream_protocol;
using quindarex_sdk::stream::prove_ownership;
using quindarex_sdk::stream::prove_ownership_at;

TEST(WalletProof, SignsTheRegistrationTextWithTheWalletKey) {
    auto kp = Keypair::generate();
    auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'123));
    auto proof = prove_ownership_at(kp, at);
    EXPECT_EQ(proof.wallet_pubkey, kp.pubkey_b58());
    EXPECT_EQ(proof.message, "quindarex-register:" + kp.pubkey_b58() + ":1700000123");
    auto sig = base58_decode(proof.signature);
    ASSERT_TRUE(sig.has_value());
    ASSERT_EQ(sig->size(), 64u);
    // Verifies with libsodium directly, over exactly the message bytes and against the raw public
    // key; 0 means the signature holds.
    EXPECT_EQ(crypto_sign_verify_detached(sig->data(), reinterpret_cast<const unsigned char*>(proof.message.data()),
                                          proof.message.size(), kp.pubkey().data()),
              0);
    // Deterministic within a second; another second changes text and signature.
    EXPECT_EQ(prove_ownership_at(kp, at + std::chrono::milliseconds(900)), proof);
    // One second later the text ends in 1700000124, and since the signature covers the text it
    // changes too.
    auto later = prove_ownership_at(kp, at + std::chrono::seconds(1));
    EXPECT_NE(later.message, proof.message);
    EXPECT_NE(later.signature, proof.signature);
    // A time before the epoch is written as 0, not as a negative number.
    EXPECT_TRUE(prove_ownership_at(kp, std::chrono::system_clock::time_point(std::chrono::seconds(-5)))
                    .message.ends_with(":0"));
    EXPECT_TRUE(prove_ownership(kp).message.starts_with("quindarex-register:" + kp.pubkey_b58() + ":"));
}

TEST(StrategyChecks, ThresholdsMustBeFiniteAndNotNegativeAndOneMustCount) {
    auto with = [](double tp, double sl, double ts) {
        sp::StrategyConfigMsg s;
        s.target_profit_pct = tp;
        s.stop_loss_pct = sl;
        s.trailing_stop_pct = ts;
        return s;
    };
    const std::string at_least_one =
        "protocol error: at least one of strategy.target_profit_pct, strategy.stop_loss_pct, "
        "strategy.trailing_stop_pct, or deadline_timeout_sec must be > 0";
    struct Case {
        sp::StrategyConfigMsg s;
        std::uint64_t deadline;
        std::string error;  // empty: accepted
    };
    // Where a row breaks two rules, it shows which one is reported: with(-1, NAN, 0) names
    // target_profit_pct, so the first bad field ends the check. The row with -5 has a deadline of
    // 30, which already meets the at-least-one rule, so only the sign can fail it.
    const std::vector<Case> cases = {
        {with(0, 0, 0), 0, at_least_one},
        {with(0, 0, 0), 30, ""},
        {with(0, 5, 0), 0, ""},
        {with(0, -5, 0), 30, "protocol error: strategy.stop_loss_pct must be >= 0"},
        {with(NAN, 5, 0), 0, "protocol error: strategy.target_profit_pct must be a finite number"},
        {with(1, 5, INFINITY), 0, "protocol error: strategy.trailing_stop_pct must be a finite number"},
        {with(-1, NAN, 0), 0, "protocol error: strategy.target_profit_pct must be >= 0"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto r = quindarex_sdk::stream::validate_strategy_thresholds(cases[i].s, cases[i].deadline);
        // An accepted config compares as the empty string, so error() is read only on failure.
        EXPECT_EQ(r.ok() ? "" : r.error(), cases[i].error);
    }
}

TEST(StrategyConfigBuilder, TakeProfitLevelsAreKeptAsGiven) {
    using quindarex_sdk::stream::StrategyConfigBuilder;
    // The first numbers fall from 300 to 100, so a builder that sorted the levels upwards would
    // fail the comparison.
    std::vector<sp::TakeProfitLevelMsg> levels = {{300, 50, 0}, {200, 25, 5}, {100, 10, 0}};
    EXPECT_EQ(StrategyConfigBuilder().take_profit_levels(levels).build().take_profit_levels, levels);
    // A second call replaces the list, so passing an empty one clears it.
    EXPECT_TRUE(
        StrategyConfigBuilder().take_profit_levels(levels).take_profit_levels({}).build().take_profit_levels.empty());
}

TEST(Diagnostics, FieldsAreQuotedSoAFrameTextCannotForgeALine) {
    // The newline in raw_message comes out as a backslash and an n, and the control byte as the
    // four characters \x01, so the event stays on one line and its inner quotes cannot end a field
    // early.
    EXPECT_EQ(log::format_event(log::Level::warn, "stream_msg_parse_error",
                                {{"error", "bad \"x\""}, {"raw_message", "a\nwarn event=fake\x01"}}),
              R"(warn event=stream_msg_parse_error error="bad \"x\"" raw_message="a\nwarn event=fake\x01")");
    // Without fields nothing follows the event name, not even a space.
    EXPECT_EQ(log::format_event(log::Level::debug, "stream_connecting", {}), "debug event=stream_connecting");
}

}  // namespace
}  // namespace quindarex::test
