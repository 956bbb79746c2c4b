/*
 * Drives the app's setup against headless services and checks the tray icon, its menu, the app
 * menu and the events that chosen items emit. Most tests call setup with a flag that decides
 * whether a tray is built, then choose items by id and read back the recorded events and the
 * window's state. The tests of a failing setup plant an error in a service first and then call
 * run_setup directly, because they need its result.
 */
#include "tray/tray.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app_context/build_settings.hpp"
#include "core/json/parse.hpp"
#include "core/runtime/runtime.hpp"
#include "desktop/headless/headless_services.hpp"
#include "framework/dispatcher.hpp"
#include "startup/startup.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/tray/tray_fixture.hpp"

namespace quindarex {
namespace {

using test::Event;
using test::TrayTest;
using Kind = platform::AppMenuItem::Kind;

TEST_F(TrayTest, SetupBuildsTheTrayWithItsTemplateIconAndMenu) {
    setup(true);
    auto icon = tray().icon("quindarex-tray");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->template_image);
    // A PNG whose header says 44 by 44 pixels, 8-bit RGBA.
    ASSERT_GT(icon->png.size(), 33u);
    // A length check comes first because the comparisons below read up to byte 25 of the image.
    const std::uint8_t sig[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    EXPECT_TRUE(std::equal(std::begin(sig), std::end(sig), icon->png.begin()));
    // PNG stores the width in bytes 16 to 19 and the height in bytes 20 to 23, high byte first, so
    // 44 sits in the last byte of each.
    EXPECT_EQ(icon->png[19], 44);
    EXPECT_EQ(icon->png[23], 44);
    EXPECT_EQ(icon->png[24], 8);
    EXPECT_EQ(icon->png[25], 6);

    // Ids and texts are compared as ordered pairs, so a moved item or separator fails the test as
    // much as a changed text.
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& i : icon->menu) items.emplace_back(i.id, i.text);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"show", "Show Quindarex"},
                                                                       {"", ""},
                                                                       {"pause", "Pause Quindarex"},
                                                                       {"settings", "Settings..."},
                                                                       {"", ""},
                                                                       {"quit", "Quit Quindarex"}}));
}

TEST_F(TrayTest, WithoutTheFlagNoTrayButTheAppMenu) {
    setup(false);
    EXPECT_EQ(tray().icon_count(), 0u);
    EXPECT_EQ(services_.app_menu().installs(), 1);
}

TEST_F(TrayTest, EachTrayItemDoesItsOneThing) {
    setup(true);
    // Ids must match exactly: "check_updates" belongs to the app menu and "Show" differs from
    // "show" only in case, so neither may have an effect here.
    struct Case {
        std::string item;
        // The exact events expected, in order, each with its payload as JSON text.
        std::vector<Event> events;
        bool shows;
    } cases[] = {
        {"show", {}, true},
        {"pause", {{"tray-pause-toggle", "null"}}, false},
        {"settings", {{"tray-navigate", "\"settings\""}}, true},
        {"check_updates", {}, false},
        {"Show", {}, false},
        {"", {}, false},
    };
    for (const auto& c : cases) {
        // The close is prevented and the window hidden instead.
        ASSERT_FALSE(window().request_close());
        // Starting hidden makes the visibility check below meaningful: only the chosen item can
        // have brought the window back.
        ASSERT_FALSE(window().visible());
        {
            // The block releases the lock before an item is chosen, so nothing that takes m_
            // during the choice has to wait for this thread.
            std::lock_guard lk(m_);
            events_.clear();
        }
        // The call answers true for unknown ids as well; that they are ignored shows only in the
        // missing events and the window staying hidden.
        ASSERT_TRUE(tray().choose("quindarex-tray", c.item));
        EXPECT_EQ(events(), c.events) << c.item;
        EXPECT_EQ(window().visible(), c.shows) << c.item;
        EXPECT_EQ(window().focused(), c.shows) << c.item;
    }
}

TEST_F(TrayTest, QuitEndsTheProcessWithStatusZero) {
    setup(true);
    // EXPECT_EXIT runs the choice in a child process, so the exit ends that child and not the test
    // run.
    EXPECT_EXIT(tray().choose("quindarex-tray", "quit"), ::testing::ExitedWithCode(0), "");
}

TEST_F(TrayTest, AppMenuHasFourSubmenusAndCheckForUpdatesEmitsOnce) {
    setup(false);
    auto menu = services_.app_menu().menu();
    // Asserted, not expected: a shorter menu would make the indexing below read past its end.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].title, "Quindarex");
    EXPECT_EQ(menu[1].title, "Edit");
    EXPECT_EQ(menu[2].title, "View");
    EXPECT_EQ(menu[3].title, "Window");
    ASSERT_EQ(menu[0].items.size(), 11u);
    EXPECT_EQ(menu[0].items[0].kind, Kind::About);
    EXPECT_EQ(menu[0].items[0].about_name, "Quindarex");
    EXPECT_EQ(menu[0].items[0].about_version, build_settings::kVersion);
    EXPECT_EQ(menu[0].items[2].kind, Kind::Custom);
    EXPECT_EQ(menu[0].items[2].id, "check_updates");
    EXPECT_EQ(menu[0].items[2].text, "Check for Updates...");
    EXPECT_EQ(menu[0].items[10].kind, Kind::Quit);
    EXPECT_EQ(menu[1].items.size(), 7u);
    EXPECT_EQ(menu[2].items.size(), 1u);
    EXPECT_EQ(menu[2].items[0].kind, Kind::Fullscreen);
    ASSERT_EQ(menu[3].items.size(), 3u);
    EXPECT_EQ(menu[3].items[2].kind, Kind::CloseWindow);

    ASSERT_TRUE(services_.app_menu().choose("check_updates"));
    EXPECT_EQ(events(), (std::vector<Event>{{"menu-check-updates", "null"}}));
    // The tray's identifiers mean nothing to the app menu's handler.
    for (const char* id : {"settings", "pause", "show", "quit", "Check_updates"}) services_.app_menu().choose(id);
    // The count is still the one event from "check_updates"; "Check_updates" shows that case
    // matters here too.
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(TrayTest, BuildFailuresAreAnsweredOrFailTheSetup) {
    // The error has to be in place before run_setup, which tries to build the tray when its flag
    // is true.
    tray().set_build_error("no panel");
    EXPECT_FALSE(run_setup(platform_, rt_.executor(), true).ok());
    // Asking for the tray after the failed setup runs into the same build error, and the caller
    // gets its text unchanged.
    auto a = call("set_tray_visible", R"({"visible":true})");
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error(), "no panel");
    auto bad = call("set_tray_visible", R"({"visible":"yes"})");
    ASSERT_FALSE(bad.ok());
    // For a value of the wrong type the message must name the argument, so the caller can tell it
    // from a build failure.
    EXPECT_NE(bad.error().find("`visible`"), std::string::npos);
    EXPECT_FALSE(call("set_tray_visible", "{}").ok());
    // Failed attempts do not count as builds, and neither do calls refused for their arguments.
    EXPECT_EQ(tray().builds(), 0);
}

TEST_F(TrayTest, AnAppMenuThatCannotBeInstalledFailsTheSetup) {
    services_.app_menu().set_install_error("no menu bar");
    // The tray flag is off, so the app menu alone decides this result.
    auto r = run_setup(platform_, rt_.executor(), false);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "no menu bar");
}

}  // namespace
}  // namespace quindarex
