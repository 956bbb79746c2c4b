#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "state/app_config_json.hpp"
#include "tests/desktop/gtk/probe_app.hpp"
#include "tests/desktop/gtk/screen_pixels.hpp"
#include "tests/desktop/gtk/x11_probe.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::eventually;
using test::ProbeApp;

bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

const fs::path kArtifacts = QX_ARTIFACTS_DIR;

// The real desktop app serving the real built interface from its asset store, in a fresh HOME, with the tests'
// way into its page.
class RealAppPage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!has_env("DISPLAY")) GTEST_SKIP() << "no display";
        if (!has_env("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
        x_ = std::make_unique<test::X11Probe>();
    }

    void start(const std::vector<std::string>& extra_env = {}) {
        auto env = test::desktop_environment(home_.path());
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        app_ = std::make_unique<ProbeApp>(env);
        ASSERT_TRUE(app_->wait_for_page()) << app_->process().output();
    }

    // Quits through the app's own menu action, as a user does, and waits for the process to end.
    void quit() {
        (void)test::activate_app_action("quit");
        ASSERT_TRUE(app_->process().wait_exit(20s)) << "the app did not quit";
        app_.reset();
    }

    std::string screen() {
        return app_->eval("const s = document.querySelector('[data-screen]'); return s ? s.dataset.screen : null;")
            .dump();
    }

    Window window() {
        auto w = x_->find_by_name("Quindarex");
        EXPECT_TRUE(w) << "no window named Quindarex";
        EXPECT_TRUE(w && eventually([&] { return x_->viewable(*w); })) << "the window is not shown";
        return w.value_or(0);
    }

    test::TempHome home_;
    std::unique_ptr<test::X11Probe> x_;
    std::unique_ptr<ProbeApp> app_;
};

// Injected into the page: an inline script without its hash, and a fetch to an origin the policy leaves out (a
// name that can never resolve, refused by the policy before any lookup). Both must fail and be reported to the
// page as violations. A fetch of the page's own origin shows fetching as such works.
constexpr const char* kPolicyProbe = R"JS(
const violations = [];
document.addEventListener("securitypolicyviolation", (e) =>
  violations.push({ directive: e.effectiveDirective || e.violatedDirective, blocked: e.blockedURI }));
const s = document.createElement("script");
s.textContent = "window.__injectedRan = true;";
document.head.appendChild(s);
let outside;
try { await fetch("https://outside.example.invalid/collect"); outside = "reached"; } catch (e) { outside = "failed"; }
let own;
try { own = (await fetch("/index.html")).status; } catch (e) { own = "failed: " + e; }
for (let i = 0; i < 200 && violations.length < 2; i++) await new Promise((r) => setTimeout(r, 25));
return { injectedRan: window.__injectedRan === true, outside, own, violations };
)JS";

TEST_F(RealAppPage, TheBuiltInterfaceLoadsAndItsPolicyBlocksAnUnhashedInlineScriptAndAnOutsideOrigin) {
    start();
    EXPECT_EQ(app_->eval("return document.title"), "Quindarex");
    // The interface's own bundle ran: it took over from the static loading screen.
    ASSERT_TRUE(app_->wait_until("document.querySelector('[data-screen=onboarding]') !== null")) << screen();

    auto r = app_->eval(kPolicyProbe);
    EXPECT_EQ(r["injectedRan"], false) << "an inline script without its hash ran: " << r.dump();
    EXPECT_EQ(r["outside"], "failed") << "a fetch to an origin outside the policy went out: " << r.dump();
    EXPECT_EQ(r["own"], 200) << r.dump();
    bool script_refused = false, fetch_refused = false;
    for (const auto& v : r["violations"]) {
        const std::string directive = v.value("directive", "");
        if (directive.rfind("script-src", 0) == 0 && v.value("blocked", "") == "inline") script_refused = true;
        if (directive == "connect-src" && v.value("blocked", "").find("outside.example.invalid") != std::string::npos) {
            fetch_refused = true;
        }
    }
    EXPECT_TRUE(script_refused) << "no violation for the inline script: " << r.dump();
    EXPECT_TRUE(fetch_refused) << "no violation for the outside fetch: " << r.dump();
}

// The page's own path to the backend: a request through window.quindarex, the settings from the HOME's file in
// the answer, an integer above 2^53 kept exact by the interface's reader, and a refusal as a rejected promise.
TEST_F(RealAppPage, ABridgeRoundTripAnswersTheSettingsAndRejectsAnUnknownCommand) {
    AppConfig config = AppConfig::default_config();
    config.rpc_url = "http://127.0.0.1:9/rpc";
    config.tip_lamports = 9007199254740993ULL;
    home_.write(".quindarex-app/config.json", config_to_file_text(config));
    start();
    // The page hands the shell its exact reader on its first call, which a loaded machine makes only some time
    // after the document is complete; until then the shell reads answers with JSON.parse.
    ASSERT_TRUE(app_->process().wait_for_line("answered load_config", 60s)) << app_->process().output();
    auto r = app_->eval(R"JS(
const c = await window.quindarex.invoke("get_config", {});
const raw = await window.quindarex.call(JSON.stringify({ cmd: "get_config", args: {} }));
let refused;
try { await window.quindarex.invoke("no_such_command", {}); refused = "answered"; } catch (e) { refused = String(e); }
return { rpc: c.rpc_url, tip: String(c.tip_lamports), tipType: typeof c.tip_lamports,
         rawTip: /"tip_lamports":9007199254740993[,}]/.test(raw), refused };
)JS");
    EXPECT_EQ(r["rpc"], "http://127.0.0.1:9/rpc") << r.dump();
    EXPECT_EQ(r["tip"], "9007199254740993") << r.dump();
    EXPECT_EQ(r["tipType"], "bigint") << r.dump();
    EXPECT_EQ(r["rawTip"], true) << r.dump();
    EXPECT_EQ(r["refused"], "Command no_such_command not found") << r.dump();
    EXPECT_TRUE(app_->process().wait_for_line("answered get_config", 10s)) << app_->process().output();
}

// What the page keeps in local storage and the size the user gave the window are there again after a quit and a
// new start with the same HOME.
TEST_F(RealAppPage, LocalStorageAndTheWindowSizeSurviveARestart) {
    start();
    EXPECT_EQ(app_->eval("localStorage.setItem('kept-across-restart', 'value-1'); "
                         "return localStorage.getItem('kept-across-restart')"),
              "value-1");
    Window w = window();
    ASSERT_NE(w, 0u);
    // The window is 1100 x 700 at first; the page has its height less the menu bar.
    const int page_height = app_->eval("return window.innerHeight").get<int>();
    x_->resize(w, 1180, 760);
    ASSERT_TRUE(eventually([&] { return x_->attributes(w).width == 1180 && x_->attributes(w).height == 760; }))
        << x_->attributes(w).width << "x" << x_->attributes(w).height;
    // The page has its new size once the app took the window's: quitting right away keeps it all the same.
    ASSERT_TRUE(
        app_->wait_until("window.innerWidth === 1180 && window.innerHeight === " + std::to_string(page_height + 60)))
        << app_->eval("return [window.innerWidth, window.innerHeight]").dump();
    quit();

    start();
    EXPECT_EQ(app_->eval("return localStorage.getItem('kept-across-restart')"), "value-1")
        << "local storage did not survive the restart";
    Window again = window();
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(eventually([&] { return x_->attributes(again).width == 1180 && x_->attributes(again).height == 760; }))
        << x_->attributes(again).width << "x" << x_->attributes(again).height;
}

// The built interface's loading screen stays while the settings are on their way (their answer is held), then the
// start sequence chooses: with no API key in a fresh HOME, the onboarding's first step.
TEST_F(RealAppPage, ShowsTheLoadingScreenThenTheViewItsStartSequenceChose) {
    start({"QX_PROBE_HOLD=load_config"});
    ASSERT_TRUE(app_->process().wait_for_line("holding load_config", 60s)) << app_->process().output();
    EXPECT_EQ(screen(), "\"loading\"");
    Window w = window();
    ASSERT_NE(w, 0u);
    auto a = x_->attributes(w);

    fs::path loading = kArtifacts / "real-app-loading.png";
    bool loading_shown = eventually(
        [&] { return test::screenshot(loading) && test::loading_screen(loading, a.width, a.height).shown(); }, 60s);
    EXPECT_TRUE(loading_shown) << "the loading screen never showed in " << loading << ": "
                               << test::loading_screen(loading, a.width, a.height);
    EXPECT_EQ(screen(), "\"loading\"") << "the start sequence went on while its settings were held";

    ASSERT_TRUE(app_->release("load_config"));
    ASSERT_TRUE(app_->wait_until("document.querySelector('[data-screen=onboarding]') !== null")) << screen();
    EXPECT_EQ(app_->eval("return document.querySelector('[data-initial-step]').dataset.initialStep"), "api-key");
    fs::path chosen = kArtifacts / "real-app-first-step.png";
    bool chosen_shown = eventually(
        [&] { return test::screenshot(chosen) && test::first_step(chosen, a.width, a.height).shown(); }, 60s);
    EXPECT_TRUE(chosen_shown) << "the first step never showed in " << chosen << ": "
                              << test::first_step(chosen, a.width, a.height);
    EXPECT_FALSE(test::loading_screen(chosen, a.width, a.height).shown());
}

// With an API key in the settings and no wallet, the start sequence chooses the onboarding's wallet step.
TEST_F(RealAppPage, WithAKeyAndNoWalletTheStartSequenceChoosesTheWalletStep) {
    AppConfig config = AppConfig::default_config();
    config.api_key = "key-kept-in-the-settings";
    home_.write(".quindarex-app/config.json", config_to_file_text(config));
    start();
    ASSERT_TRUE(app_->wait_until("document.querySelector('[data-screen=onboarding]') !== null")) << screen();
    EXPECT_EQ(app_->eval("return document.querySelector('[data-initial-step]').dataset.initialStep"), "wallet");
    Window w = window();
    ASSERT_NE(w, 0u);
    auto a = x_->attributes(w);
    fs::path shot = kArtifacts / "real-app-wallet-step.png";
    // The light card at the centre: the logo's dark letters and green line, and the purple of its button; none of
    // it is on a blank page or the loading screen.
    const int x0 = a.width / 2 - 220, x1 = a.width / 2 + 220, y0 = a.height / 2 - 280, y1 = a.height / 2 + 280;
    auto count = [&](bool (*accept)(test::Rgb)) { return test::count_pixels(shot, x0, y0, x1, y1, accept); };
    bool shown = eventually(
        [&] {
            return test::screenshot(shot) && count(test::is_dark) > 300 && count(test::is_logo_green) > 100 &&
                   count(test::is_dot_purple) > 2000;
        },
        60s);
    EXPECT_TRUE(shown) << "the wallet step never showed in " << shot << ": " << count(test::is_dark) << " dark, "
                       << count(test::is_logo_green) << " logo and " << count(test::is_dot_purple)
                       << " purple pixels in the card";
}

}  // namespace
}  // namespace quindarex
