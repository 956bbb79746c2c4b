#include "state/sell_mark.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "core/runtime/runtime.hpp"

namespace quindarex {
namespace {

constexpr std::uint64_t kPosition = 7;

// The exit's hot path removes its mark without a wait when the lock is free; a held lock leaves the mark to
// release(), which waits for it.
TEST(SellMarkRelease, AFreeLockIsTakenAtOnceAndAHeldOneLeavesTheMarkToRelease) {
    Runtime runtime{1};
    SharedStatePtr state = make_shared_state(AppConfig{});
    state->unsafe_unlocked().sells_in_flight = {kPosition, 8};

    swap::SellMark free_lock(state, runtime.executor(), kPosition);
    EXPECT_TRUE(free_lock.try_release());
    EXPECT_FALSE(free_lock.held());
    EXPECT_EQ(state->unsafe_unlocked().sells_in_flight, (std::set<std::uint64_t>{8}));

    swap::SellMark held_lock(state, runtime.executor(), 8);
    {
        auto holder = state->try_lock();
        ASSERT_TRUE(holder.has_value());
        EXPECT_FALSE(held_lock.try_release());
        EXPECT_TRUE(held_lock.held());
        EXPECT_EQ((*holder)->sells_in_flight, (std::set<std::uint64_t>{8}));
    }
    run_blocking(runtime.executor(), held_lock.release());
    EXPECT_FALSE(held_lock.held());
    EXPECT_TRUE(state->unsafe_unlocked().sells_in_flight.empty());
    runtime.stop();
}

}  // namespace
}  // namespace quindarex
