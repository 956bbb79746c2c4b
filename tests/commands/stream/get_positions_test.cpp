/*
 * Runs the get_positions command through the dispatcher against a state that the test writes to
 * directly. An empty state must answer an empty array, and one stored record must come back as its
 * own JSON inside an array. Each dispatch is waited for, so the direct write falls between two
 * calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/runtime/runtime.hpp"
#include "desktop/headless/headless_services.hpp"
#include "framework/dispatcher.hpp"
#include "startup/startup.hpp"
#include "state/position_info.hpp"
#include "tests/support/dispatch_call.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

// The backend driven through the dispatcher, against a shared state the test fills.
class GetPositions : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not the order listed here: state_, rt_,
    // services_ and platform_ must stay above dispatcher_, which takes all but services_ directly.
    GetPositions()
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

TEST_F(GetPositions, AnswersCopiesOfTheRecordsWithTheirHistory) {
    EXPECT_EQ(test::dispatch_and_wait(dispatcher_, "get_positions", "{}").value(), "[]");
    PositionInfo p;
    p.position_id = 3;
    p.mint = "M";
    p.quote_asset = "USD1";
    apply_pnl_update(p, -5, 7, 100, 9, std::nullopt);
    state_->unsafe_unlocked().positions[3] = p;
    auto answer = test::dispatch_and_wait(dispatcher_, "get_positions", "{}");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), "[" + position_info_json(p) + "]");
    EXPECT_NE(answer.value().find(R"("pnl_history":[{"time_ms":100,"profit_units":-5,"proceeds_units":7}])"),
              std::string::npos);
}

}  // namespace
}  // namespace quindarex
