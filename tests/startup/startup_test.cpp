/*
 * Checks what startup does with the settings file, the window's size, the setup of the main window
 * and the context. The settings tests put a test::TempHome in place before they call
 * prepare_settings(), because that call reads .quindarex-app/config.json under the current home.
 * The setup tests run on headless services with a real Runtime, so sizes and visibility can be
 * read back without a desktop.
 */
#include "startup/startup.hpp"

#include <gtest/gtest.h>

#include "core/runtime/runtime.hpp"
#include "desktop/headless/headless_services.hpp"
#include "settings/settings_file.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

TEST(Startup, NoSettingsFileGivesDefaultsAndTheTray) {
    test::TempHome home;
    Prepared p = prepare_settings();
    EXPECT_EQ(p.config, AppConfig::default_config());
    EXPECT_TRUE(p.tray_flag);
}

TEST(Startup, TrayFlagComesFromAFileThatFailsToLoad) {
    test::TempHome home;
    // The load fails as a whole, so config falls back to the defaults, where show_tray_icon is
    // true. The flag is still taken from this text, so the two disagree here, and callers must
    // read tray_flag for the user's choice.
    home.write(".quindarex-app/config.json", R"({"show_tray_icon": false, "wallet_pubkeys": []})");
    Prepared p = prepare_settings();
    EXPECT_EQ(p.config, AppConfig::default_config());
    EXPECT_TRUE(p.config.show_tray_icon);
    EXPECT_FALSE(p.tray_flag);
}

TEST(Startup, ANonEmptyWalletListIsKept) {
    test::TempHome home;
    AppConfig c;
    c.wallet_pubkeys = {"OnlyOne"};
    ASSERT_TRUE(save_config_to_disk(c).ok());
    // Compared as text afterwards: preparing the settings must leave a file with a wallet in it
    // exactly as it was.
    std::string before = home.read(".quindarex-app/config.json");
    Prepared p = prepare_settings();
    EXPECT_EQ(p.config.wallet_pubkeys, std::vector<std::string>{"OnlyOne"});
    EXPECT_EQ(home.read(".quindarex-app/config.json"), before);
}

TEST(WindowSize, MinimumIsScaledAndComparedInPhysicalPixels) {
    using platform::WindowSize;
    // The minimum is 900 by 600 times the scale: at 1.5 it is 1350 by 900, so a width of 1349
    // grows by one. The two sides are raised separately, as 1000 by 500 becomes 1000 by 600. A
    // missing scale counts as 1, a missing size gives the scaled minimum, and nullopt means there
    // is nothing to change.
    struct Case {
        std::optional<WindowSize> outer;
        std::optional<double> scale;
        std::optional<WindowSize> grown;
    } cases[] = {
        {WindowSize{1200, 800}, 1.0, std::nullopt},
        {WindowSize{1200, 800}, 2.0, WindowSize{1800, 1200}},
        {WindowSize{1600, 1000}, 2.0, WindowSize{1800, 1200}},
        {std::nullopt, 2.0, WindowSize{1800, 1200}},
        {WindowSize{800, 700}, std::nullopt, WindowSize{900, 700}},
        {WindowSize{1000, 500}, 1.0, WindowSize{1000, 600}},
        {WindowSize{1349, 900}, 1.5, WindowSize{1350, 900}},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(grown_window_size(c.outer, c.scale), c.grown);
}

TEST(Setup, GrowsTheWindowAndClosingHidesIt) {
    test::TempHome home;
    // The services outlive the runtime: the setup hands the notifier to a task on the runtime's threads, which
    // must be done (or dropped) before the notifier goes.
    platform::HeadlessServices services([](std::string_view, const std::string&) {});
    Runtime rt(2);
    auto& win = services.app().main_window();
    // Below the minimum on both sides at scale 1, so the setup has to raise both.
    win.set_readable_size(platform::WindowSize{800, 500});
    win.set_scale(1.0);
    PlatformServices ps = services.services();
    ASSERT_TRUE(run_setup(ps, rt.executor(), true).ok());
    EXPECT_EQ(win.size(), (platform::WindowSize{900, 600}));
    // The close request is refused and the window is hidden in its place, so it still exists
    // afterwards.
    EXPECT_FALSE(win.request_close());
    EXPECT_FALSE(win.visible());
}

TEST(Setup, AMissingMainWindowFailsTheSetup) {
    Runtime rt(1);
    PlatformServices none;
    EXPECT_FALSE(run_setup(none, rt.executor(), false).ok());
}

TEST(Context, BuildsOnItsOwnThread) {
    AppContext c = build_context_on_thread();
    EXPECT_EQ(c.config.main_window().label, "main");
    EXPECT_EQ(c.config.main_window().min_width, 900u);
}

}  // namespace
}  // namespace quindarex
