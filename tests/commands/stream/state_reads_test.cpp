/*
 * Checks what three stream commands answer when no stream is connected. The two reads,
 * get_positions and get_balances, still answer from the shared state, which the test changes
 * directly between waited calls. The strategy update fails instead, and its error tells whether an
 * argument or the missing stream was the cause.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/runtime/runtime.hpp"
#include "desktop/headless/headless_services.hpp"
#include "framework/dispatcher.hpp"
#include "startup/startup.hpp"
#include "state/app_config_json.hpp"
#include "state/position_info.hpp"
#include "tests/support/dispatch_call.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

// The default strategy as the interface sends it.
std::string strategy_json() {
    // Cut from the real default config rather than written by hand, so it stays a complete
    // strategy when the config's members change.
    return nlohmann::json::parse(config_to_compact(AppConfig::default_config()))["strategy"].dump();
}

// The backend driven through the dispatcher, against a shared state the test fills; no stream is connected.
class StreamCommands : public ::testing::Test {
protected:
    StreamCommands()
        : services_([](std::string_view, const std::string&) {}),
          platform_(services_.services()),
          dispatcher_(CommandContext{state_, &platform_, rt_.executor()}, build_command_table()) {}

    test::TempHome home_;
    SharedStatePtr state_ = make_shared_state(AppConfig{});
    Runtime rt_{2};
    platform::HeadlessServices services_;
    PlatformServices platform_;
    Dispatcher dispatcher_;
};

TEST_F(StreamCommands, GetPositionsAnswersCopiesOfTheRecordsWithTheirHistory) {
    EXPECT_EQ(test::dispatch_and_wait(dispatcher_, "get_positions", "{}").value(), "[]");
    PositionInfo p;
    p.position_id = 3;
    p.mint = "M";
    p.quote_asset = "USD1";
    // The arguments after the record are profit, proceeds, time, token price and market cap; the
    // first three make up the history point expected below.
    apply_pnl_update(p, -5, 7, 100, 9, std::nullopt);
    state_->unsafe_unlocked().positions[3] = p;
    auto answer = test::dispatch_and_wait(dispatcher_, "get_positions", "{}");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), "[" + position_info_json(p) + "]");
    EXPECT_NE(answer.value().find(R"("pnl_history":[{"time_ms":100,"profit_units":-5,"proceeds_units":7}])"),
              std::string::npos);
}

TEST_F(StreamCommands, GetBalancesAnswersTheAmountsTheStreamLastGave) {
    EXPECT_EQ(test::dispatch_and_wait(dispatcher_, "get_balances", "{}").value(),
              R"({"sol_lamports":0,"usd1_units":0})");
    state_->unsafe_unlocked().sol_lamports = 1'500'000'000;
    // The largest 64-bit unsigned value. A detour through a double would round it to
    // 18446744073709551616, so the exact digits show that it stays an integer.
    state_->unsafe_unlocked().usd1_units = 18'446'744'073'709'551'615u;
    EXPECT_EQ(test::dispatch_and_wait(dispatcher_, "get_balances", "{}").value(),
              R"({"sol_lamports":1500000000,"usd1_units":18446744073709551615})");
}

TEST_F(StreamCommands, UpdatePositionStrategyNeedsItsArgumentsAndAStream) {
    const std::string args = R"({"positionId":3,"strategy":)" + strategy_json() + R"(,"sellOnGraduation":true})";
    // With all arguments valid, the missing stream is the only thing left to fail on.
    EXPECT_EQ(test::dispatch_and_wait(dispatcher_, "update_position_strategy", args).error(), "Stream not connected");
    // No stream is connected here either, yet the error names the argument: arguments are checked
    // first.
    auto missing = test::dispatch_and_wait(dispatcher_, "update_position_strategy", R"({"positionId":3})");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("strategy"), std::string::npos) << missing.error();
    // An id given as the string "3" is refused, not converted to a number.
    auto bad_id =
        test::dispatch_and_wait(dispatcher_, "update_position_strategy",
                                R"({"positionId":"3","strategy":)" + strategy_json() + R"(,"sellOnGraduation":true})");
    ASSERT_FALSE(bad_id.ok());
    EXPECT_NE(bad_id.error().find("positionId"), std::string::npos) << bad_id.error();
}

}  // namespace
}  // namespace quindarex
