#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/desktop/gtk/app_process.hpp"
#include "tests/desktop/gtk/screen_pixels.hpp"
#include "tests/desktop/gtk/x11_probe.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::AppProcess;
using test::count_pixels;
using test::eventually;
using test::first_step;
using test::is_dark;
using test::is_error_red;
using test::is_logo_green;
using test::X11Probe;

bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The desktop app in a fresh HOME, waited for until the built interface has run its start sequence: the settings
// and the wallet presence asked over the bridge and answered.
class AppWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!has_env("DISPLAY")) GTEST_SKIP() << "no display";
        if (!has_env("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
        env_ = test::desktop_environment(home_.path());
        // The shipped app reads none of the test probe's settings: were this hold honoured, the start sequence
        // below would never get its settings.
        env_.push_back("QX_PROBE_HOLD=load_config");
        x_ = std::make_unique<X11Probe>();
        app_ = std::make_unique<AppProcess>(QX_APP_BIN, env_);
        ASSERT_TRUE(app_->wait_for_line("page title: Quindarex", 60s)) << app_->output();
        ASSERT_TRUE(app_->wait_for_line("answered load_config", 30s)) << app_->output();
        ASSERT_TRUE(app_->wait_for_line("answered has_wallet", 30s)) << app_->output();
        auto w = x_->find_by_name("Quindarex");
        ASSERT_TRUE(w) << "no window named Quindarex";
        window_ = *w;
    }

    test::TempHome home_;
    std::vector<std::string> env_;
    std::unique_ptr<AppProcess> app_;
    std::unique_ptr<X11Probe> x_;
    Window window_ = 0;
};

TEST_F(AppWindow, ShowsTheFirstStepItsStartSequenceChoseInAWindowOfAtLeastTheMinimumSize) {
    EXPECT_TRUE(eventually([&] { return x_->viewable(window_); }));
    auto a = x_->attributes(window_);
    EXPECT_GE(a.width, 900);
    EXPECT_GE(a.height, 600);
    EXPECT_EQ(a.width, 1100);
    EXPECT_EQ(a.height, 700);
    // The window carries the app's mark as its icon, for window lists and task switchers: the 32-pixel dark
    // square with its green zigzag.
    auto icon = x_->icon(window_);
    ASSERT_TRUE(icon) << "the window has no icon";
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    const auto green = std::count_if(icon->argb.begin(), icon->argb.end(), [](std::uint32_t p) {
        return (p >> 24) > 0xc0 && is_logo_green({int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
    });
    const auto dark = std::count_if(icon->argb.begin(), icon->argb.end(), [](std::uint32_t p) {
        return (p >> 24) > 0xc0 && is_dark({int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
    });
    EXPECT_GT(green, 40) << "the window's icon has no green line";
    EXPECT_GT(dark, 32 * 32 / 2) << "the window's icon is no dark square";
    // Without an API key the start sequence leaves the loading screen (a logo and three dots) for the
    // onboarding's first step, whose light heading and button texts stand on a dark card.
    fs::path shot = fs::path(QX_ARTIFACTS_DIR) / "app-window.png";
    bool painted = eventually(
        [&] {
            if (!test::screenshot(shot)) return false;
            return first_step(shot, a.width, a.height).shown();
        },
        60s);
    EXPECT_TRUE(painted) << "the first step never showed in " << shot << ": " << first_step(shot, a.width, a.height)
                         << "\n"
                         << app_->output();
    EXPECT_TRUE(app_->running());
}

TEST_F(AppWindow, ClosingHidesAndASecondLaunchReopensAndFocusesTheFirst) {
    ASSERT_TRUE(eventually([&] { return x_->viewable(window_); }));
    x_->request_close(window_);
    ASSERT_TRUE(eventually([&] { return !x_->viewable(window_); })) << "the window did not hide";
    EXPECT_TRUE(app_->running()) << "closing the window ended the process";

    AppProcess second(QX_APP_BIN, env_);
    auto status = second.wait_exit(20s);
    ASSERT_TRUE(status) << "the second launch kept running";
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(second.wait_for_line("answered", 0ms)) << "the second launch opened a page of its own";

    EXPECT_TRUE(eventually([&] { return x_->viewable(window_); })) << "the first window was not shown again";
    EXPECT_TRUE(eventually([&] { return x_->has_focus(window_); })) << "the first window did not take the focus";
    EXPECT_TRUE(app_->running());
    // Still the same single window.
    EXPECT_EQ(x_->find_by_name("Quindarex"), window_);
}

// The first step listens for its sign-in callback; one that belongs to no attempt of this page is refused on
// screen, which shows that the page itself got the link.
TEST_F(AppWindow, ADeepLinkGivenToASecondLaunchReachesThePageOfTheFirst) {
    ASSERT_TRUE(eventually([&] { return x_->viewable(window_); }));
    ASSERT_TRUE(app_->wait_for_line("answered plugin:event|listen", 20s)) << app_->output();
    AppProcess second(std::vector<std::string>{QX_APP_BIN, "quindarex://auth/callback?code=abc&state=xyz"}, env_);
    auto status = second.wait_exit(20s);
    ASSERT_TRUE(status) << "the second launch kept running";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(app_->wait_for_line("emitted deep-link://new-url", 10s)) << app_->output();
    auto a = x_->attributes(window_);
    fs::path shot = fs::path(QX_ARTIFACTS_DIR) / "deep-link-refused.png";
    bool refused = eventually(
        [&] {
            if (!test::screenshot(shot)) return false;
            return count_pixels(shot, 0, 60, a.width, a.height, is_error_red) > 60 &&
                   first_step(shot, a.width, a.height).shown();
        },
        60s);
    EXPECT_TRUE(refused) << "the page showed no refusal of the foreign callback in " << shot << ": "
                         << count_pixels(shot, 0, 60, a.width, a.height, is_error_red) << " error pixels, "
                         << first_step(shot, a.width, a.height) << "\n"
                         << app_->output();
    // A URL of any other scheme is no deep link.
    AppProcess third(std::vector<std::string>{QX_APP_BIN, "https://example.com/"}, env_);
    ASSERT_TRUE(third.wait_exit(20s));
    EXPECT_EQ(
        app_->output().find("emitted deep-link://new-url", app_->output().find("emitted deep-link://new-url") + 1),
        std::string::npos);
    EXPECT_EQ(x_->find_by_name("Quindarex"), window_);
}

TEST_F(AppWindow, TheWindowSizeIsRememberedAcrossARestart) {
    ASSERT_TRUE(eventually([&] { return x_->viewable(window_); }));
    fs::path state = home_.path() / ".config/io.quindarex.Quindarex/.window-state.json";
    ASSERT_TRUE(app_->wait_for_line("window state saved", 20s)) << app_->output();
    ASSERT_TRUE(fs::exists(state));
    (void)test::activate_app_action("quit");
    ASSERT_TRUE(app_->wait_exit(10s));
    // A remembered size, as an earlier run may have left it, comes back at the next start.
    std::ofstream(state) << R"({"main":{"width":1234,"height":777,"maximized":false}})";
    app_ = std::make_unique<AppProcess>(QX_APP_BIN, env_);
    ASSERT_TRUE(app_->wait_for_line("answered load_config", 60s)) << app_->output();
    auto w = x_->find_by_name("Quindarex");
    ASSERT_TRUE(w);
    ASSERT_TRUE(eventually([&] { return x_->viewable(*w); }));
    EXPECT_TRUE(eventually([&] { return x_->attributes(*w).width == 1234 && x_->attributes(*w).height == 777; }))
        << x_->attributes(*w).width << "x" << x_->attributes(*w).height;
}

TEST_F(AppWindow, AppMenuItemsReachThePageHideTheWindowAndQuitWithStatusZero) {
    ASSERT_TRUE(eventually([&] { return x_->viewable(window_); }));
    ASSERT_EQ(test::activate_app_action("custom", "[<'check_updates'>]"), 0);
    EXPECT_TRUE(app_->wait_for_line("emitted menu-check-updates", 10s)) << app_->output();

    ASSERT_EQ(test::activate_app_action("close-window"), 0);
    EXPECT_TRUE(eventually([&] { return !x_->viewable(window_); })) << "Close Window did not hide the window";
    EXPECT_TRUE(app_->running());

    // The process ends before it can answer the call, so the call itself reports no reply.
    (void)test::activate_app_action("quit");
    auto status = app_->wait_exit(10s);
    ASSERT_TRUE(status) << "Quit did not end the process";
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace quindarex
