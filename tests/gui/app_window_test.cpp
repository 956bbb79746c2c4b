#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/gui/app_process.hpp"
#include "tests/gui/x11_probe.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::AppProcess;
using test::X11Probe;

bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

template <class F>
bool eventually(F f, std::chrono::milliseconds timeout = 20s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (f()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return f();
}

struct Rgb {
    int r, g, b;
};

// How many pixels inside the rectangle the predicate accepts; -1 when the picture cannot be read.
template <class Accept>
int count_pixels(const fs::path& png, int x0, int y0, int x1, int y1, Accept accept) {
    GdkPixbuf* pb = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
    if (!pb) return -1;
    int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar* px = gdk_pixbuf_read_pixels(pb);
    x1 = std::min(x1, gdk_pixbuf_get_width(pb));
    y1 = std::min(y1, gdk_pixbuf_get_height(pb));
    int found = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const guchar* p = px + y * stride + x * n;
            found += accept(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
        }
    }
    g_object_unref(pb);
    return found;
}

bool is_dark(Rgb p) { return p.r < 0x60 && p.g < 0x60 && p.b < 0x60; }
bool is_light(Rgb p) { return p.r > 0xe0 && p.g > 0xe0 && p.b > 0xe0; }
// The green rising line of the logo.
bool is_logo_green(Rgb p) { return p.g > 0xa0 && p.r < 0x80 && p.b < 0xa0; }
// The light red of an error text on the dark card.
bool is_error_red(Rgb p) { return p.r > 0xd0 && p.g > 0x80 && p.g < 0xc0 && p.b > 0x80 && p.b < 0xc0; }

// What a screenshot of the window shows of the onboarding's first step: the dark backdrop over most of the page,
// and in the card at its centre the light heading and button texts and the logo.
struct FirstStep {
    int dark = 0, light = 0, logo = 0, area = 1;
    bool shown() const { return dark * 2 > area && light > 800 && logo > 100; }
};

std::ostream& operator<<(std::ostream& os, const FirstStep& f) {
    return os << f.dark << " dark of " << f.area << " pixels, " << f.light << " light and " << f.logo
              << " logo pixels in the card";
}

FirstStep first_step(const fs::path& png, int width, int height) {
    FirstStep f;
    f.area = width * (height - 60);
    f.dark = count_pixels(png, 0, 60, width, height, is_dark);
    const int cx0 = width / 2 - 220, cx1 = width / 2 + 220, cy0 = height / 2 - 200, cy1 = height / 2 + 200;
    f.light = count_pixels(png, cx0, cy0, cx1, cy1, is_light);
    f.logo = count_pixels(png, cx0, cy0, cx1, cy1, is_logo_green);
    return f;
}

int activate_action(const std::string& action, const std::string& parameter = "[]");

// The desktop app in a fresh HOME, waited for until the built interface has run its start sequence: the settings
// and the wallet presence asked over the bridge and answered.
class AppWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!has_env("DISPLAY")) GTEST_SKIP() << "no display";
        if (!has_env("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
        env_ = {"HOME=" + home_.path().string(),
                "XDG_DATA_HOME=" + (home_.path() / ".local/share").string(),
                "XDG_RUNTIME_DIR=" + home_.path().string(),
                "G_MESSAGES_DEBUG=quindarex",
                "XDG_CONFIG_HOME=" + (home_.path() / ".config").string(),
                "XDG_CACHE_HOME=" + (home_.path() / ".cache").string()};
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
    // Without an API key the start sequence leaves the loading screen (a logo and three dots) for the
    // onboarding's first step, whose light heading and button texts stand on a dark card.
    fs::create_directories(QX_ARTIFACTS_DIR);
    fs::path shot = fs::path(QX_ARTIFACTS_DIR) / "app-window.png";
    bool painted = eventually([&] {
        if (test::run_program({"import", "-window", "root", shot.string()}) != 0) return false;
        return first_step(shot, a.width, a.height).shown();
    });
    EXPECT_TRUE(painted) << "the first step never showed in " << shot << ": " << first_step(shot, a.width, a.height);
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
    fs::create_directories(QX_ARTIFACTS_DIR);
    fs::path shot = fs::path(QX_ARTIFACTS_DIR) / "deep-link-refused.png";
    bool refused = eventually([&] {
        if (test::run_program({"import", "-window", "root", shot.string()}) != 0) return false;
        return count_pixels(shot, 0, 60, a.width, a.height, is_error_red) > 60 &&
               first_step(shot, a.width, a.height).shown();
    });
    EXPECT_TRUE(refused) << "the page showed no refusal of the foreign callback in " << shot << ": "
                         << count_pixels(shot, 0, 60, a.width, a.height, is_error_red) << " error pixels, "
                         << first_step(shot, a.width, a.height);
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
    // A remembered size, as a resize by the user would have left it, comes back at the next start.
    std::ofstream(state) << R"({"main":{"width":1234,"height":777,"maximized":false}})";
    (void)activate_action("quit");
    ASSERT_TRUE(app_->wait_exit(10s));
    app_ = std::make_unique<AppProcess>(QX_APP_BIN, env_);
    ASSERT_TRUE(app_->wait_for_line("answered load_config", 60s)) << app_->output();
    auto w = x_->find_by_name("Quindarex");
    ASSERT_TRUE(w);
    ASSERT_TRUE(eventually([&] { return x_->viewable(*w); }));
    EXPECT_TRUE(eventually([&] { return x_->attributes(*w).width == 1234 && x_->attributes(*w).height == 777; }))
        << x_->attributes(*w).width << "x" << x_->attributes(*w).height;
}

// Asks the running instance to run one of its menu actions, as its menu bar would.
int activate_action(const std::string& action, const std::string& parameter) {
    return test::run_program({"gdbus", "call", "--session", "--dest", "io.quindarex.Quindarex", "--object-path",
                              "/io/quindarex/Quindarex", "--method", "org.gtk.Actions.Activate", action, parameter,
                              "{}"});
}

TEST_F(AppWindow, AppMenuItemsReachThePageHideTheWindowAndQuitWithStatusZero) {
    ASSERT_TRUE(eventually([&] { return x_->viewable(window_); }));
    ASSERT_EQ(activate_action("custom", "[<'check_updates'>]"), 0);
    EXPECT_TRUE(app_->wait_for_line("emitted menu-check-updates", 10s)) << app_->output();

    ASSERT_EQ(activate_action("close-window"), 0);
    EXPECT_TRUE(eventually([&] { return !x_->viewable(window_); })) << "Close Window did not hide the window";
    EXPECT_TRUE(app_->running());

    // The process ends before it can answer the call, so the call itself reports no reply.
    (void)activate_action("quit");
    auto status = app_->wait_exit(10s);
    ASSERT_TRUE(status) << "Quit did not end the process";
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace quindarex
