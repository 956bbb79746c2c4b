/*
 * Exercises the set_tray_visible command against a tray that counts its icons and builds. Repeated
 * or overlapping shows must share one icon, while a show after a hide builds a fresh one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <vector>

#include "tests/tray/tray_fixture.hpp"

namespace quindarex {
namespace {

using test::TrayTest;

TEST_F(TrayTest, SetTrayVisibleShowsOneIconAndRemovesIt) {
    setup(false);
    EXPECT_EQ(call("set_tray_visible", R"({"visible":false})").value(), "null");
    EXPECT_EQ(call("set_tray_visible", R"({"visible":true})").value(), "null");
    EXPECT_EQ(call("set_tray_visible", R"({"visible":true})").value(), "null");
    EXPECT_EQ(tray().icon_count(), 1u);
    // The second show found the icon in place, so two shows cost one build. The show after the
    // hide below raises the count to 2.
    EXPECT_EQ(tray().builds(), 1);
    EXPECT_EQ(call("set_tray_visible", R"({"visible":false})").value(), "null");
    EXPECT_FALSE(tray().has_icon("quindarex-tray"));
    EXPECT_EQ(call("set_tray_visible", R"({"visible":true})").value(), "null");
    EXPECT_EQ(tray().builds(), 2);
    // The command leaves the saved settings alone.
    EXPECT_FALSE(std::filesystem::exists(home_.config_dir() / "config.json"));
}

TEST_F(TrayTest, OverlappingShowsBuildOneIcon) {
    setup(false);
    // The slow build keeps the first show unfinished while the other five arrive, so they overlap
    // it.
    tray().set_build_delay(std::chrono::milliseconds(30));
    std::vector<std::future<CommandAnswer>> calls;
    for (int i = 0; i < 6; ++i) calls.push_back(start("set_tray_visible", R"({"visible":true})"));
    for (auto& f : calls) EXPECT_EQ(f.get().value(), "null");
    EXPECT_EQ(tray().builds(), 1);
}

}  // namespace
}  // namespace quindarex
