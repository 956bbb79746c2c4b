#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/commands/transfer/fake_rpc.hpp"
#include "tests/desktop/gtk/app_process.hpp"
#include "tests/desktop/gtk/dex_fake.hpp"
#include "tests/desktop/gtk/probe_app.hpp"
#include "tests/desktop/gtk/screen_capture.hpp"
#include "tests/desktop/gtk/screen_pixels.hpp"
#include "tests/desktop/gtk/x11_probe.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/stream_fake.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::js_text;
using test::page_script;
using test::ProbeApp;
using test::screen_is;
using test::step_is;

constexpr const char* kPassphrase = "Orbit-Lantern-42-quiet";
constexpr auto kStart = 90s;
constexpr auto kStep = 60s;

bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}


// What the page's theme paints behind its cards, in each appearance.
struct Appearance {
    const char* name;
    bool dark;
    test::Rgb page;
};
constexpr Appearance kLight{"light", false, {0xff, 0xff, 0xff}};
constexpr Appearance kDark{"dark", true, {0x28, 0x2b, 0x33}};

// Screens that stand on the theme's page; the sign-in step and the unlock screen stand on the animated backdrop.
// What lies beside a screen's card: the theme's page, the animated backdrop, or, on the dashboard, the theme's
// page under the sidebar (the content card fills the rest).
// The enlarged position stands over everything, on its own dark panel, so nothing of the page shows beside it.
// A dialog over the dashboard dims the whole window, so the sidebar's page shows no longer as the theme's.
enum class Ground { Theme, Backdrop, Dashboard, Overlay, Dimmed };

struct Size {
    int width, height;
    const char* suffix;
};
constexpr Size kMinimum{900, 600, ""};
constexpr Size kLarge{1400, 900, "-1400x900"};

// Waits in the page until every animation that ends has ended, then for two frames, so that whatever was drawn in
// a frame's callback (a chart's canvas) is drawn too.
constexpr const char* kEntranceEnded =
    "await Promise.all(document.getAnimations().filter((a) => Number.isFinite(a.effect?.getComputedTiming()"
    ".endTime)).map((a) => a.finished.catch(() => null)));"
    "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;";


// The real app in a HOME that lives across its launches, in one appearance, with an opener that never opens a
// browser and a maker API that refuses every connection. Each launch serves several screens; the language is
// changed within a launch as the page keeps it, in its storage, and the page is loaded again.
class ScreenSet : public ::testing::Test {
protected:
    void SetUp() override {
        if (!has_env("DISPLAY")) GTEST_SKIP() << "no display";
        if (!has_env("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
        x_ = std::make_unique<test::X11Probe>();
        const fs::path bin = home_.path() / "bin";
        fs::create_directories(bin);
        opened_ = home_.path() / "opened-urls.txt";
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_.string()
                                        << "'\necho 'xdg-open: no method available for opening' >&2\nexit 3\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        env_ = test::desktop_environment(home_.path());
        env_.push_back("NO_AT_BRIDGE=1");
        env_.push_back("PATH=" + bin.string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : ""));
        env_.push_back("QUINDAREX_API_BASE=http://127.0.0.1:" + std::to_string(test::refused_port()));
        // The dashboard connects to the stream service: a loopback fake of it, which sends what the test gives it.
        stream_.set_default_script(feed_.script());
        const fs::path endpoints = home_.path() / "endpoints.json";
        // The wallet's balances come from a loopback JSON-RPC endpoint (entered on the RPC step); the market-data
        // services are a loopback server that knows no token.
        rpc_.set_answer("getBalance", R"({"jsonrpc":"2.0","id":1,"result":{"context":{"slot":1},"value":2500000000}})");
        // The market-data server knows two tokens, which the title strip's search finds.
        market_.set_handler(test::dex_answer);
        test::write_file(endpoints, json{{"stream_url", stream_.url()},
                                         {"dexscreener", market_.url()},
                                         {"jupiter", market_.url()},
                                         {"coingecko", market_.url()},
                                         {"geckoterminal", market_.url()}}
                                        .dump());
        env_.push_back("QUINDAREX_ENDPOINTS=" + endpoints.string());
        fs::create_directories(QX_ARTIFACTS_DIR);
    }

    // The user's appearance, where GTK reads it.
    void use_appearance(const Appearance& a) {
        appearance_ = &a;
        home_.write(".config/gtk-3.0/settings.ini",
                    std::string("[Settings]\ngtk-application-prefer-dark-theme=") + (a.dark ? "true" : "false") + "\n");
    }

    void start(const std::vector<std::string>& extra = {}) {
        auto env = env_;
        env.insert(env.end(), extra.begin(), extra.end());
        app_ = std::make_unique<ProbeApp>(env);
        size_ = nullptr;
        ASSERT_TRUE(app_->wait_for_page(kStart)) << app_->process().output();
        auto w = x_->find_by_name("Quindarex");
        ASSERT_TRUE(w) << "no window named Quindarex";
        window_ = *w;
        ASSERT_TRUE(test::eventually([&] { return x_->viewable(window_); })) << "the window is not shown";
    }

    void quit() {
        (void)test::activate_app_action("quit");
        ASSERT_TRUE(app_->process().wait_exit(kStep)) << "the app did not quit";
        app_.reset();
    }

    // The language the page keeps, taken as a new start of the page takes it.
    void use_language(const std::string& language, const std::string& expected_screen) {
        language_ = language;
        app_->eval("localStorage.setItem('quindarex-lang', " + js_text(language) +
                   "); window.__qxLeaving = true; setTimeout(() => location.reload(), 0); return true;");
        // The page goes first, asked briefly each time: the request its reload drops costs little then.
        ASSERT_TRUE(test::eventually(
            [&] {
                auto left = app_->ask("return window.__qxLeaving === true;", 250ms);
                return !(left.ok() && *left.value == true);
            },
            kStep));
        ASSERT_TRUE(app_->wait_until(
            "document.documentElement.lang === " + js_text(language) + " && " + expected_screen, kStep))
            << app_->process().output();
    }

    void resize(const Size& size) {
        // A new size lays out and paints the whole page again: none is asked for when the window has it already.
        if (size_ != &size) {
            x_->resize(window_, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
            ASSERT_TRUE(test::eventually([&] {
                auto a = x_->attributes(window_);
                return a.width == size.width && a.height == size.height;
            })) << "the window did not take "
                << size.width << "x" << size.height;
        }
        ASSERT_TRUE(app_->wait_until("window.innerWidth === " + std::to_string(size.width), kStep));
        size_ = &size;
    }

    // Takes the window's picture once the screen shows the page as it stands now: painting runs behind the page
    // under a software-rendered display, so a small marker of alternating colour is put in the page's corner and
    // the screen is read until the marker's new colour is in it. Only the column of the window that holds the
    // marker is read until then.
    fs::path picture(const std::string& name) {
        const bool first_colour = shots_++ % 2 == 0;
        app_->eval(
            "let m = document.getElementById('qx-shot-mark');"
            "if (!m) { m = document.createElement('div'); m.id = 'qx-shot-mark';"
            "  m.style.cssText = 'position:fixed;left:0;top:0;width:6px;height:6px;z-index:2147483647;"
            "pointer-events:none'; document.body.appendChild(m); }"
            "m.style.background = '" +
            std::string(first_colour ? "rgb(255, 0, 128)" : "rgb(0, 255, 128)") + "'; return true;");
        const fs::path png = fs::path(QX_ARTIFACTS_DIR) / (name + ".png");
        const test::Rgb mark = first_colour ? test::Rgb{255, 0, 128} : test::Rgb{0, 255, 128};
        auto a = x_->attributes(window_);
        auto shown = test::capture_marked({a.x, a.y, a.width, a.height}, {a.x, a.y, 8, a.height}, mark, 20, kStep);
        EXPECT_TRUE(shown && shown->save(png)) << "the screen never showed the page's state for " << png;
        return png;
    }

    // The user closes the toasts from their stack, as its close buttons do, rather than wait the seconds they
    // stay for.
    void dismiss_toasts() {
        app_->eval(
            "for (let i = 0; i < 100 && document.querySelector('[data-toast-type]'); i++) {"
            "  const stack = document.querySelector('[data-testid=toast-area] [data-expanded]');"
            "  if (stack?.dataset.expanded === 'false') stack.click();"
            "  await new Promise((r) => setTimeout(r, 20));"
            "  for (const b of document.querySelectorAll('[data-testid=toast-area] [aria-label=Close]')) b.click();"
            "  await new Promise((r) => setTimeout(r, 20));"
            "} return true;");
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-toast-type]') === null", kStep));
    }

    // The dashboard's settings view from its sidebar entry, once its cards are drawn.
    void show_settings() {
        app_->eval(page_script("return qx.press('[data-view=settings]');"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-settings-card=about]') !== null", kStep))
            << app_->process().output();
    }

    // The screen at both sizes, each picture checked: the menu bar's labels stand out from it, and a screen on the
    // theme's page has the theme's background beside its card.
    void shots(const std::string& screen, Ground ground, bool both_sizes = true) {
        // The screen's entrance has played out (the endless animations aside), and what waited for a frame drew.
        app_->eval(kEntranceEnded);
        // The size the window has comes first, so that a screen costs one new size at most.
        std::vector<const Size*> sizes{&kMinimum};
        if (both_sizes) sizes = size_ == &kLarge ? std::vector{&kLarge, &kMinimum} : std::vector{&kMinimum, &kLarge};
        for (const Size* size : sizes) {
            resize(*size);
            if (HasFatalFailure()) return;
            const std::string name =
                "real-" + screen + "-" + appearance_->name + "-" + language_ + std::string(size->suffix);
            const fs::path png = picture(name);
            const int bar = size->height - app_->eval("return window.innerHeight;").get<int>();
            EXPECT_GT(bar, 10) << name << ": no menu bar above the page";
            EXPECT_GE(test::standing_out(png, 0, 0, size->width, bar, 90), 60)
                << name << ": the menu bar's labels do not stand out from it";
            if (ground == Ground::Backdrop || ground == Ground::Overlay) continue;
            if (ground == Ground::Dashboard || ground == Ground::Dimmed) {
                // Below the sidebar's views, beside the content card; the sidebar stands at the right in a
                // right-to-left page.
                const int bottom = size->height - 20;
                const bool rtl = app_->eval("return document.documentElement.dir;") == "rtl";
                const int x0 = rtl ? size->width - 230 : 10;
                const double share = test::share_near(png, x0, bottom - 100, x0 + 220, bottom, appearance_->page, 10);
                if (ground == Ground::Dashboard) {
                    EXPECT_GT(share, 0.95) << name << ": the page under the sidebar is not the theme's background ("
                                           << share << " of it is)";
                } else {
                    EXPECT_LT(share, 0.05) << name << ": the sidebar is not dimmed under the dialog (" << share
                                           << " of the band is the theme's background)";
                }
                continue;
            }
            // Bands at both sides of the page, beside any card, the toast and the marker.
            const int top = bar + 60, bottom = size->height - 20;
            for (int x0 : {10, size->width - 50}) {
                const double share = test::share_near(png, x0, top, x0 + 40, bottom, appearance_->page, 10);
                EXPECT_GT(share, 0.95) << name << ": the page beside the card at x " << x0
                                       << " is not the theme's background (" << share << " of it is)";
            }
        }
    }

    // The app menu's About dialog, a window of GTK's own in the appearance GTK's settings give (its few words of
    // GTK's own follow the system's language, not the page's): it shows the app's mark, where a dialog without a
    // logo draws the icon theme's missing-image sign; then it closes as a window manager's close button closes it.
    void about_shot() {
        ASSERT_EQ(test::activate_app_action("about"), 0);
        std::optional<Window> about;
        ASSERT_TRUE(test::eventually(
            [&] {
                about = x_->find_by_name("About Quindarex");
                return about && x_->viewable(*about);
            },
            kStep))
            << "no About window showed";
        const fs::path png = fs::path(QX_ARTIFACTS_DIR) / ("real-about-" + std::string(appearance_->name) + "-en.png");
        int width = 0, height = 0;
        auto count = [&](bool (*accept)(test::Rgb)) { return test::count_pixels(png, 0, 0, width, height, accept); };
        // GTK paints the dialog a moment after it maps: the picture is taken again until the mark is in it.
        const bool shown = test::eventually(
            [&] {
                auto a = x_->attributes(*about);
                width = a.width;
                height = a.height;
                auto picture = test::capture_screen(a.x, a.y, a.width, a.height);
                return picture && picture->save(png) && count(test::is_logo_green) > 150;
            },
            kStep);
        EXPECT_TRUE(shown) << "the About dialog shows no mark in " << png << ": " << count(test::is_logo_green)
                           << " green pixels";
        // The mark's dark square, drawn 128 pixels wide, stands in either appearance; around it, the dialog's ground
        // of the appearance.
        EXPECT_GT(count(test::is_dark), 128 * 128 / 2) << png;
        EXPECT_GT(count(appearance_->dark ? test::is_dark : test::is_light), width * height / 2)
            << png << ": the dialog's ground is not " << appearance_->name;
        x_->request_close(*about);
        ASSERT_TRUE(test::eventually([&] { return !x_->viewable(*about); }, kStep)) << "the About dialog stayed";
    }

    // The dashboard's activity, mirror and analytics views as this user first sees them: nothing recorded yet, no
    // wallet watched, and the statistics refused by the API that refuses every connection.
    void view_shots() {
        const std::pair<const char*, const char*> views[] = {
            {"activity", "[data-activity-view] [data-activity-empty]"},
            {"mirror", "[data-mirror-view] [data-mirror-empty]"},
            {"analytics", "[data-analytics-page] [data-analytics-error]"},
        };
        for (const auto& [view, ready] : views) {
            app_->eval(page_script(std::string("return qx.press('[data-view=") + view + "]');"));
            ASSERT_TRUE(
                app_->wait_until(std::string("document.querySelector('[data-screen=dashboard][data-active-view=") +
                                     view + "] " + ready + "') !== null",
                                 kStep))
                << view << ": " << app_->process().output();
            shots(std::string("dashboard-") + view, Ground::Dashboard, false);
            if (HasFatalFailure()) return;
        }
        app_->eval(page_script("return qx.press('[data-view=active]');"));
    }

    // The exit strategy editor with its ladder open, then back to the positions. The ladder, once switched on, is
    // saved and shows again in the next language.
    void strategy_shots() {
        app_->eval(page_script("return qx.press('[data-sidebar] [data-view=exit-strategy]');"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-switch=exit-ladder]') !== null", kStep));
        app_->eval(
            page_script("const s = document.querySelector('[data-switch=exit-ladder]');"
                   "return s.getAttribute('aria-checked') === 'true' || qx.press('[data-switch=exit-ladder]');"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-ladder-level=\"1\"]') !== null", kStep));
        shots("exit-strategy", Ground::Dashboard);
        if (HasFatalFailure()) return;
        app_->eval(page_script("return qx.press('[data-sidebar] [data-view=active]');"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-strategy-editor]') === null", kStep));
    }

    // The page's Japanese text draws glyphs: the characters of one of its texts have different shapes, where
    // boxes for missing glyphs would all look the same (as a text of characters no font has shows).
    void check_cjk_glyphs(const std::string& where) {
        resize(kLarge);
        const int bar = kLarge.height - app_->eval("return window.innerHeight;").get<int>();
        app_->eval(
            "const s = document.createElement('p'); s.id = 'qx-tofu';"
            // On a plain ground of its own: the animated backdrop behind it would tell boxes apart.
            "s.style.cssText = 'position:fixed;left:12px;bottom:12px;font-size:24px;margin:0;z-index:2147483646;"
            "background:#fff;color:#000';"
            "s.textContent = '\\u{E0F1}\\u{E0F2}\\u{E0F3}\\u{E0F4}\\u{E0F5}\\u{E0F6}';"
            "document.body.appendChild(s); return true;");
        const std::string boxes_of = R"JS(
const boxes = (el) => {
  const out = []; const seen = new Set();
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    for (let i = 0; i < n.data.length; i++) {
      const c = n.data[i];
      if (seen.has(c) || !/[\u3040-\u30ff\u4e00-\u9fff\ue000-\uf8ff]/.test(c)) continue;
      seen.add(c);
      const r = document.createRange(); r.setStart(n, i); r.setEnd(n, i + 1);
      const b = r.getBoundingClientRect();
      if (b.width > 4 && b.height > 4) out.push([b.left, b.top, b.right, b.bottom]);
    }
  }
  return out;
};
// The largest Japanese text of six different characters or more in the page's own colours: small or dim print, or print
// on a highlight (the chosen view's accent on its pill), can defeat the shape count.
const size = (e) => parseFloat(getComputedStyle(e).fontSize) || 0;
const plain = (e) => getComputedStyle(e).backgroundColor === 'rgba(0, 0, 0, 0)' && !e.matches('[aria-current]');
const text = [...document.querySelectorAll('[data-screen] h1, [data-screen] h2, [data-screen] p, [data-screen] button')]
  .filter((e) => plain(e) && new Set(e.textContent.match(/[\u3040-\u30ff\u4e00-\u9fff]/g) || []).size >= 6)
  .sort((a, b) => size(b) - size(a))[0];
return { text: text ? boxes(text) : [], tofu: boxes(document.getElementById('qx-tofu')) };
)JS";
        json found = app_->eval(boxes_of);
        const fs::path png = picture("real-glyphs-" + where + "-" + appearance_->name + "-ja");
        auto to_boxes = [&](const json& list) {
            std::vector<test::Box> out;
            for (const auto& b : list) {
                out.push_back({static_cast<int>(b[0].get<double>()) + 1, static_cast<int>(b[1].get<double>()) + bar + 1,
                               static_cast<int>(b[2].get<double>()) - 1,
                               static_cast<int>(b[3].get<double>()) + bar - 1});
            }
            return out;
        };
        const auto text = to_boxes(found["text"]), tofu = to_boxes(found["tofu"]);
        ASSERT_GE(text.size(), 6u) << where << ": no Japanese text of six characters: " << found.dump();
        ASSERT_EQ(tofu.size(), 6u) << found.dump();
        const int shapes = test::distinct_glyph_shapes(png, text);
        const int box_shapes = test::distinct_glyph_shapes(png, tofu);
        // The measure tells boxes apart from glyphs: six characters no font has draw as one or two shapes.
        EXPECT_LE(box_shapes, 2) << png;
        EXPECT_GE(shapes * 3, static_cast<int>(text.size()) * 2)
            << where << ": " << text.size() << " different characters draw only " << shapes << " shapes in " << png;
        app_->eval("document.getElementById('qx-tofu').remove(); return true;");
    }

    // The wallet's tabs in the view, each pictured; the Receive tab once its QR Code is there. The other languages
    // leave out the Send tab, which the browser tests picture right to left.
    void wallet_shots(bool every_tab) {
        app_->eval(page_script("return qx.press('[data-view=wallet]');"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-token-row]') !== null", kStep))
            << app_->eval("return document.querySelector('[data-wallet-page]')?.textContent ?? null;").dump();
        for (const std::string tab : {"overview", "send", "receive", "swap", "manage"}) {
            if (!every_tab && tab == "send") continue;
            app_->eval(page_script("return qx.press('[data-tab=" + tab + "]');"));
            ASSERT_TRUE(app_->wait_until("document.querySelector('[data-tab-panel=" + tab + "]') !== null", kStep));
            if (tab == "receive") {
                ASSERT_TRUE(app_->wait_until("document.querySelector('[data-qr-code]') !== null", kStep));
            }
            shots("wallet-" + tab, Ground::Dashboard);
            if (HasFatalFailure()) return;
            if (tab == "swap") swap_picker_shot();
            if (tab == "manage") delete_dialog_shot();
            if (HasFatalFailure()) return;
        }
        app_->eval(page_script("return qx.press('[data-view=active]');"));
    }

    // The swap's "You Receive" picker open, whole in the window at either size, then closed again.
    void swap_picker_shot() {
        app_->eval(page_script("return qx.press('[data-menu=receive] > button');"));
        ASSERT_TRUE(
            app_->wait_until("document.querySelector('[data-menu-list=receive] [data-token-search]') !== null", kStep));
        shots("wallet-swap-receive", Ground::Dashboard);
        if (HasFatalFailure()) return;
        const json box = app_->eval(
            "const b = document.querySelector('[data-menu-list=receive]').getBoundingClientRect();"
            "return [b.top, b.bottom, window.innerHeight];");
        EXPECT_GE(box[0].get<double>(), 0) << box.dump();
        EXPECT_LE(box[1].get<double>(), box[2].get<double>()) << box.dump();
        app_->eval(page_script("return qx.press('[data-menu=receive] > button');"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-menu-list]') === null", kStep));
    }

    // The delete-wallet dialog over the whole window with a passphrase typed, masked in the text face; Escape
    // closes it.
    void delete_dialog_shot() {
        app_->eval(page_script("return qx.press('[data-open-delete]');"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-delete-dialog=backup]') !== null", kStep));
        app_->eval(page_script("return qx.type('[data-delete-dialog] input[type=password]', 0, 'lantern-owl-7');"));
        shots("wallet-delete", Ground::Dimmed, false);
        if (HasFatalFailure()) return;
        app_->eval("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })); return true;");
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-delete-dialog]') === null", kStep));
    }

    // The swap dialog of a token the service does not trade, over the whole window: its dimmed backdrop covers the
    // sidebar as well, and a press on the backdrop closes the dialog alone.
    void swap_dialog_shot() {
        app_->eval(page_script("return qx.press('[data-coin-card] [data-coin-swap]');"));
        ASSERT_TRUE(
            app_->wait_until("document.querySelector('[data-coin-swap-dialog] [data-coin-swap-stage=form]') "
                             "!== null",
                             kStep));
        shots("coin-swap", Ground::Dimmed, false);
        if (HasFatalFailure()) return;
        app_->eval(page_script("return qx.press('[data-coin-swap-dialog]');"));
        ASSERT_TRUE(
            app_->wait_until("document.querySelector('[data-coin-swap-dialog]') === null && "
                             "document.querySelector('[data-coin-card]') !== null",
                             kStep));
    }

    // The token search's results, the coin card of the token whose market the stream service follows and that of
    // the risky one; Escape then closes the card and the search.
    void search_shots() {
        app_->eval(page_script("return qx.type('[data-title-strip] input', 0, 'lantern');"));
        ASSERT_TRUE(app_->wait_until("document.querySelectorAll('[data-result-row]').length === 2", kStep))
            << app_->process().output();
        shots("search-results", Ground::Dashboard, false);
        if (HasFatalFailure()) return;
        const std::pair<int, std::string> cards[] = {
            {0, "[data-quick-buy-row]"},
            {1, "[data-notice=risky]"},
        };
        for (const auto& [row, ready] : cards) {
            app_->eval(page_script("return qx.press('[data-result-row]', " + std::to_string(row) + ");"));
            const std::string pair = row == 0 ? test::kDexFollowed.pair : test::kDexRisky.pair;
            ASSERT_TRUE(app_->wait_until("document.querySelector('[data-coin-card] " + ready +
                                             "') !== null && document.querySelector('[data-coin-card]')"
                                             ".textContent.includes(" +
                                             js_text(pair) + ")",
                                         kStep))
                << app_->eval("return document.querySelector('[data-coin-card]')?.textContent ?? null;").dump();
            shots(row == 0 ? "coin-card" : "coin-card-risky", Ground::Dashboard, false);
            if (HasFatalFailure()) return;
            if (row == 1) {
                swap_dialog_shot();
                if (HasFatalFailure()) return;
            }
            app_->eval(page_script("return qx.press('[data-coin-back]');"));
            ASSERT_TRUE(app_->wait_until("document.querySelectorAll('[data-result-row]').length === 2", kStep));
        }
        app_->eval("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })); return true;");
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-search-results]') === null", kStep));
    }

    void TearDown() override { feed_.end(); }

    // The dashboard's page in another language, unlocked again after the new start of the page that takes it.
    void unlock_in(const std::string& language) {
        use_language(language, screen_is("unlock") + " && document.getElementById('unlock-passphrase') !== null");
        if (HasFatalFailure()) return;
        app_->answer_prices(150);
        app_->eval(test::unlock_script(kPassphrase));
        ASSERT_TRUE(
            app_->wait_until(screen_is("dashboard") + " && document.querySelector('[data-connected=true]')", kStep))
            << app_->process().output();
    }

    // A position the stream service opened three minutes ago, with eight profit updates 15 s apart: eight points of
    // its chart. The backend keeps it across new starts of the page, so it is opened once.
    void open_position() {
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-screen=dashboard][data-connected=true]')", kStep))
            << app_->process().output();
        const json tracked = app_->eval("return await window.quindarex.invoke('get_positions');");
        if (tracked.empty()) {
            const json wallet = app_->eval("return await window.quindarex.invoke('get_wallet_pubkey');");
            ASSERT_TRUE(wallet.is_string()) << wallet.dump();
            const long now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
            ASSERT_TRUE(feed_.push(json{
                {"type", "position_opened"},
                {"wallet_pubkey", wallet},
                {"position_id", kPositionId},
                {"mint", "MintLnOwl1111111111111111111111111111111111"},
                {"token_account", "TA61"},
                {"tokens", 7'000'000},
                {"entry_quote_units", 200'000'000},
                {"token_name", "Lantern Owl"},
                {"token_symbol", "LNOWL"},
                // A price of a few lamports, far below what six decimals of SOL show.
                {"token_price_quote", 3},
                {"market_cap_quote", 41'500'000'000'000},
                {"opened_at_ms", now_ms - 3 * 60'000},
                {"slot", 7}}.dump()))
                << "no stream connection";
            const long profits[] = {4'000'000, -6'000'000, 2'000'000,  12'000'000,
                                    9'000'000, 21'000'000, 30'000'000, 45'000'000};
            for (std::size_t i = 0; i < std::size(profits); ++i) {
                feed_.push(json{{"type", "pnl_update"},
                                {"position_id", kPositionId},
                                {"profit_units", profits[i]},
                                {"proceeds_units", 200'000'000 + profits[i]},
                                {"server_time_ms", now_ms - 2 * 60'000 + static_cast<long>(i) * 15'000}}
                               .dump());
            }
        }
        ASSERT_TRUE(app_->wait_until(position_row() + "?.textContent.includes('+0.0450')", kStep))
            << app_->eval("return " + position_row() + "?.textContent ?? null;").dump();
    }

    static std::string position_row() {
        return "document.querySelector('[data-position-id=\"" + std::to_string(kPositionId) + "\"]')";
    }
    static std::string in_detail(const std::string& selector) {
        return "[data-position-detail=\"" + std::to_string(kPositionId) + "\"] " + selector;
    }

    // The chart in the picture the last shots took at the large size draws its line in the theme's colour for a
    // gain across most of its width.
    void expect_chart_line(const std::string& screen, const std::string& chart) {
        // The chart's place is the one it has at that size.
        resize(kLarge);
        if (HasFatalFailure()) return;
        const json found = app_->eval(
            "const b = document.querySelector(" + js_text(chart) +
            ")?.getBoundingClientRect(); const c = getComputedStyle(document.documentElement)"
            ".getPropertyValue('--positive').trim(); return b ? [b.left, b.top, b.right, b.bottom, c] : null;");
        ASSERT_TRUE(found.is_array()) << screen << ": no chart at " << chart;
        const std::string hex = found[4].get<std::string>();
        ASSERT_EQ(hex.size(), 7u) << hex;
        const test::Rgb rising{std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
                               std::stoi(hex.substr(5, 2), nullptr, 16)};
        const int bar = kLarge.height - app_->eval("return window.innerHeight;").get<int>();
        const int x0 = static_cast<int>(found[0].get<double>()), x1 = static_cast<int>(found[2].get<double>());
        const int y0 = static_cast<int>(found[1].get<double>()) + bar,
                  y1 = static_cast<int>(found[3].get<double>()) + bar;
        const fs::path png = fs::path(QX_ARTIFACTS_DIR) /
                             ("real-" + screen + "-" + appearance_->name + "-" + language_ + kLarge.suffix + ".png");
        const double line = test::share_near(png, x0, y0, x1, y1, rising, 24) * (x1 - x0) * (y1 - y0);
        EXPECT_GT(line, (x1 - x0) * 0.6) << screen << ": the chart's line is not drawn in " << hex << " in " << png;
    }

    // The enlarged view's side column, below its Exit Now, is the panel's own colour in the picture the last shots
    // took at the large size: nothing of the dashboard under the panel shows through it.
    void expect_opaque_panel() {
        resize(kLarge);
        if (HasFatalFailure()) return;
        const json found = app_->eval(
            "const exit = document.querySelector('[data-expanded-view] [data-exit-now]').getBoundingClientRect();"
            "const column = document.querySelector('[data-expanded-view] [data-exit-now]').parentElement"
            ".parentElement.getBoundingClientRect(); return [column.left, exit.bottom, column.right, column.bottom];");
        const int bar = kLarge.height - app_->eval("return window.innerHeight;").get<int>();
        const int x0 = static_cast<int>(found[0].get<double>()) + 4, x1 = static_cast<int>(found[2].get<double>()) - 4;
        const int y0 = static_cast<int>(found[1].get<double>()) + bar + 8;
        const int y1 = static_cast<int>(found[3].get<double>()) + bar - 8;
        ASSERT_GT(y1 - y0, 40) << found.dump();
        const fs::path png = fs::path(QX_ARTIFACTS_DIR) / ("real-position-expanded-" + std::string(appearance_->name) +
                                                           "-" + language_ + kLarge.suffix + ".png");
        const double share = test::share_near(png, x0, y0, x1, y1, {19, 23, 34}, 3);
        EXPECT_GT(share, 0.99) << "the dashboard shows through the enlarged view's panel (" << share
                               << " of the band is the panel's colour) in " << png;
    }

    // The position's detail with its chart, then the position enlarged with trades the service reports while it is
    // open, each pictured; then the list again, as before.
    void position_shots() {
        open_position();
        if (HasFatalFailure()) return;
        app_->eval(page_script("return qx.press('[data-position-id=\"" + std::to_string(kPositionId) + "\"]');"));
        ASSERT_TRUE(app_->wait_until(
            "document.querySelector(" + js_text(in_detail("[data-chart-points=\"8\"]")) + ") !== null", kStep))
            << app_->eval("return document.querySelector('[data-detail-pane]')?.textContent ?? null;").dump();
        // The opening's toast has gone: it would stand over the trade buttons.
        dismiss_toasts();
        if (HasFatalFailure()) return;
        shots("position-detail", Ground::Dashboard);
        if (HasFatalFailure()) return;
        expect_chart_line("position-detail", in_detail("[data-pnl-chart]"));
        EXPECT_EQ(app_->eval("return document.querySelector(" + js_text(in_detail("[data-figure=price]")) +
                             ")?.textContent.includes('0.000000003 SOL') ?? null;"),
                  json(true))
            << app_->eval("return document.querySelector(" + js_text(in_detail("[data-figure=price]")) +
                          ")?.textContent ?? null;")
                   .dump();
        strategy_dialog_shot();
        if (HasFatalFailure()) return;

        app_->eval(page_script("return qx.press(" + js_text(in_detail("[data-expand]")) + ");"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-expanded-view]') !== null", kStep));
        const json wallet = app_->eval("return await window.quindarex.invoke('get_wallet_pubkey');");
        const long now_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        const struct {
            const char* side;
            long tokens, quote;
            bool signed_;
        } ticks[] = {{"buy", 1'500'000'000, 123'456'789, true},
                     {"sell", 420'000'000, 35'000'000, true},
                     {"buy", 88'000'000, 7'250'000, false},
                     {"sell", 2'750'000'000, 240'100'000, true},
                     {"buy", 610'000, 51'000, true}};
        for (std::size_t i = 0; i < std::size(ticks); ++i) {
            feed_.push(json{{"type", "trade_tick"},
                            {"position_id", kPositionId},
                            {"time_ms", now_ms - 50'000 + static_cast<long>(i) * 10'000},
                            {"side", ticks[i].side},
                            {"token_amount", ticks[i].tokens},
                            {"quote_amount", ticks[i].quote},
                            {"price_quote", 82},
                            {"maker", wallet},
                            {"tx_signature", ticks[i].signed_ ? json("5VfYtrSig" + std::to_string(i) +
                                                                     "xQ2mLp8RkT3wZ9nBcD4eF6gH7jK1aN2sU")
                                                              : json(nullptr)}}
                           .dump());
        }
        ASSERT_TRUE(app_->wait_until(
            "document.querySelectorAll('[data-trade-row]').length === " + std::to_string(std::size(ticks)), kStep))
            << app_->eval("return document.querySelector('[data-expanded-view]')?.textContent ?? null;").dump();
        shots("position-expanded", Ground::Overlay);
        if (HasFatalFailure()) return;
        expect_chart_line("position-expanded", "[data-expanded-view] [data-pnl-chart]");
        expect_opaque_panel();
        if (HasFatalFailure()) return;

        app_->eval(page_script("return qx.press('[data-close-expanded]');"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-expanded-view]') === null", kStep));
        app_->eval(page_script("return qx.press(" + js_text(in_detail("[data-close-detail]")) + ");"));
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-position-detail]') === null", kStep));
    }

    // The activity view once the stream's position has made its entry, the buy, so that a row and its side label
    // show beside the empty view's pictures.
    void activity_entries_shot() {
        app_->eval(page_script("return qx.press('[data-view=activity]');"));
        ASSERT_TRUE(
            app_->wait_until("document.querySelector('[data-screen=dashboard][data-active-view=activity] "
                             "[data-activity-view] [data-activity-type=buy]') !== null",
                             kStep))
            << app_->eval("return document.querySelector('[data-activity-view]')?.textContent ?? null;").dump();
        shots("dashboard-activity-entries", Ground::Dashboard, false);
        if (HasFatalFailure()) return;
        app_->eval(page_script("return qx.press('[data-view=active]');"));
    }

    // The position's own exit strategy dialog over the whole window, its header showing the token's letters where
    // no picture loads; Escape closes it.
    void strategy_dialog_shot() {
        app_->eval(page_script("return qx.press(" + js_text(in_detail("[data-strategy-button]")) + ");"));
        ASSERT_TRUE(
            app_->wait_until("document.querySelector('[data-strategy-dialog] [data-avatar-letters]') !== null", kStep))
            << app_->eval("return document.querySelector('[data-strategy-dialog]')?.innerHTML ?? null;").dump();
        shots("position-strategy", Ground::Dimmed, false);
        if (HasFatalFailure()) return;
        app_->eval("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })); return true;");
        ASSERT_TRUE(app_->wait_until("document.querySelector('[data-strategy-dialog]') === null", kStep));
    }

    // The position's screens in every language, from the one the page is in.
    void position_set() {
        position_shots();
        if (HasFatalFailure()) return;
        activity_entries_shot();
        for (const std::string language : {"en", "ja"}) {
            if (HasFatalFailure()) return;
            unlock_in(language);
            if (HasFatalFailure()) return;
            position_shots();
            if (HasFatalFailure()) return;
            activity_entries_shot();
        }
    }

    static constexpr int kPositionId = 61;
    test::FakeRpc rpc_;
    test::HttpServer market_;
    // Outlives the stream fake, whose connections take from it until they end.
    test::StreamFeed feed_;
    test::FakeStreamServer stream_{nullptr};
    test::TempHome home_;
    std::unique_ptr<test::X11Probe> x_;
    std::unique_ptr<ProbeApp> app_;
    Window window_ = 0;
    // The size last given to the window; none before the first.
    const Size* size_ = nullptr;
    fs::path opened_;
    std::vector<std::string> env_;
    const Appearance* appearance_ = &kLight;
    std::string language_ = "en";
    int shots_ = 0;

    void run(const Appearance& appearance);
};

void ScreenSet::run(const Appearance& appearance) {
    use_appearance(appearance);

    // First launch: the loading screen while the settings are held, then the sign-in step in each language.
    start({"QX_PROBE_HOLD=load_config"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(app_->process().wait_for_line("holding load_config", kStep)) << app_->process().output();
    EXPECT_EQ(app_->eval("return matchMedia('(prefers-color-scheme: dark)').matches;"), appearance.dark);
    shots("loading", Ground::Theme);
    ASSERT_TRUE(app_->release("load_config"));
    ASSERT_TRUE(app_->wait_until(step_is("api-key"), kStep));
    shots("signin", Ground::Backdrop);

    // No browser opens: the step says so and offers the link and a new try, which fails the same way.
    app_->eval(page_script("return qx.press('[data-step=api-key] button');"));
    const std::string not_opened = "document.body.textContent.includes('Your browser could not be opened.')";
    ASSERT_TRUE(app_->wait_until(not_opened, kStep)) << app_->process().output();
    const std::string url = test::read_file(opened_).substr(0, test::read_file(opened_).find('\n'));
    ASSERT_EQ(url.rfind("https://", 0), 0u) << url;
    EXPECT_TRUE(app_->eval("return document.body.textContent.includes(" + js_text(url) + ");").get<bool>())
        << "the link the opener refused is not shown";
    EXPECT_TRUE(app_->eval("return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === "
                           "'Try again');")
                    .get<bool>());
    shots("signin-not-opened", Ground::Backdrop);

    use_language("ja", step_is("api-key"));
    shots("signin", Ground::Backdrop);
    check_cjk_glyphs("signin");
    use_language("ar", step_is("api-key"));
    EXPECT_EQ(app_->eval("return document.documentElement.dir;"), "rtl");
    shots("signin", Ground::Backdrop);

    // Signed in (the sign-in itself is the first-run test's): the wallet step and the strategy step in each
    // language; each wallet's registration fails against the refusing API, which a toast says.
    ASSERT_EQ(app_->eval("return await window.quindarex.invoke('save_api_key', { key: 'qx_screens_key' });"), nullptr);
    for (const std::string language : {"ja", "ar", "en"}) {
        use_language(language, step_is("wallet"));
        if (HasFatalFailure()) return;
        shots("wallet", Ground::Theme);
        app_->eval(page_script("return qx.press('[data-step=wallet] button[aria-pressed]', 1);"));
        app_->eval(page_script("qx.type('[data-step=wallet] input[type=password]', 0, " + js_text(kPassphrase) +
                          "); return qx.type('[data-step=wallet] input[type=password]', 1, " + js_text(kPassphrase) +
                          ");"));
        app_->eval(page_script("return qx.press('[data-step=wallet] button[type=submit]');"));
        ASSERT_TRUE(app_->wait_until(step_is("strategy"), kStep)) << app_->process().output();
        ASSERT_TRUE(
            app_->wait_until("[...document.querySelectorAll('[data-toast-type=error]')].some((t) => "
                             "t.textContent.includes('Wallet created but registration failed'))",
                             kStep))
            << "no toast for the failed registration";
        if (language == "ja") shots("strategy-toast", Ground::Theme);
        dismiss_toasts();
        if (HasFatalFailure()) return;
        shots("strategy", Ground::Theme);
        if (language == "en") break;
        // The RPC step, reached by skipping the strategy; the English one comes once the strategy is saved.
        app_->eval(page_script("return qx.press('[data-step=strategy] button:not([role=switch])', 1);"));
        ASSERT_TRUE(app_->wait_until(step_is("rpc"), kStep)) << app_->process().output();
        shots("rpc", Ground::Theme);
        // Back to the wallet step for the next language: the wallet goes from the disk and the settings.
        fs::remove_all(home_.config_dir() / "wallets");
        ASSERT_EQ(app_->eval("return await window.quindarex.invoke('update_active_wallets', { walletPubkeys: [] });"),
                  nullptr);
    }

    // Clearing the first number field keeps it empty while it has the focus; typing 30 then gives 30.
    app_->eval(page_script("return qx.type('[data-step=strategy] input[type=number]', 0, '');"));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(app_->eval("return document.querySelectorAll('[data-step=strategy] input[type=number]')[0].value;"), "");
    app_->eval(page_script("return qx.type('[data-step=strategy] input[type=number]', 0, '30');"));
    app_->eval("document.querySelectorAll('[data-step=strategy] input[type=number]')[0].blur(); return true;");
    ASSERT_TRUE(app_->wait_until(
        "document.querySelectorAll('[data-step=strategy] input[type=number]')[0].value === '30'", kStep));
    app_->eval(page_script("return qx.press('[data-step=strategy] button:not([role=switch])');"));
    ASSERT_TRUE(app_->wait_until(step_is("rpc"), kStep));
    json saved = json::parse(test::read_file(home_.config_dir() / "config.json"), nullptr, false);
    EXPECT_EQ(saved["strategy"]["target_profit_pct"], 30.0) << saved.dump();
    shots("rpc", Ground::Theme);
    // The user quits on the RPC step.
    quit();
    if (HasFatalFailure()) return;

    // Second launch: the unlock screen; a wrong passphrase stays in the field, selected, so typing replaces it.
    start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        app_->wait_until(screen_is("unlock") + " && document.getElementById('unlock-passphrase') !== null", kStep));
    shots("unlock", Ground::Backdrop);
    app_->eval(test::unlock_script("Orbit-Lantern-42-loud"));
    ASSERT_TRUE(app_->wait_until("document.querySelector('[role=alert]') !== null", kStep));
    ASSERT_TRUE(
        app_->wait_until("document.activeElement?.id === 'unlock-passphrase' && "
                         "document.activeElement.selectionStart === 0 && "
                         "document.activeElement.selectionEnd === 'Orbit-Lantern-42-loud'.length",
                         kStep))
        << app_->eval(
                   "const f = document.getElementById('unlock-passphrase'); return [document.activeElement?.id, "
                   "f.selectionStart, f.selectionEnd, f.value.length];")
               .dump();
    shots("unlock-retry", Ground::Backdrop);
    app_->eval("document.execCommand('insertText', false, " + js_text(kPassphrase) + "); return true;");
    ASSERT_TRUE(
        app_->wait_until("document.getElementById('unlock-passphrase').value === " + js_text(kPassphrase), kStep))
        << "typing did not replace the wrong passphrase";
    // The dashboard's price requests are answered inside the page.
    app_->answer_prices(150);
    app_->eval(page_script("return qx.press('[data-screen=unlock] button[type=submit]');"));

    // The steps the user quit before come now: the RPC step, then the crash-report question.
    ASSERT_TRUE(app_->wait_until(step_is("rpc"), kStep)) << app_->process().output();
    app_->eval(page_script("return qx.type('[data-step=rpc] input', 0, " + js_text(rpc_.url()) + ");"));
    app_->eval(page_script("return qx.press('[data-step=rpc] button[type=submit]');"));
    ASSERT_TRUE(app_->wait_until(step_is("done") + " && document.querySelector('[role=switch]') !== null", kStep));
    shots("crash-question", Ground::Theme);
    app_->eval(page_script("return qx.press('[data-step=done] button:not([role=switch])');"));
    ASSERT_TRUE(app_->wait_until(screen_is("dashboard"), kStep));
    shots("dashboard", Ground::Dashboard);
    about_shot();
    if (HasFatalFailure()) return;
    show_settings();
    if (HasFatalFailure()) return;
    shots("settings", Ground::Dashboard);
    wallet_shots(true);
    if (HasFatalFailure()) return;
    view_shots();
    if (HasFatalFailure()) return;
    strategy_shots();
    if (HasFatalFailure()) return;
    search_shots();
    if (HasFatalFailure()) return;

    // The unlock screen and the dashboard in the other languages, unlocking again after each new start of the page.
    for (const std::string language : {"ja", "ar"}) {
        use_language(language, screen_is("unlock") + " && document.getElementById('unlock-passphrase') !== null");
        if (HasFatalFailure()) return;
        shots("unlock", Ground::Backdrop);
        app_->answer_prices(150);
        app_->eval(test::unlock_script(kPassphrase));
        ASSERT_TRUE(app_->wait_until(screen_is("dashboard"), kStep)) << app_->process().output();
        shots("dashboard", Ground::Dashboard);
        if (language == "ja") check_cjk_glyphs("dashboard");
        show_settings();
        if (HasFatalFailure()) return;
        shots("settings", Ground::Dashboard);
        wallet_shots(false);
        if (HasFatalFailure()) return;
        view_shots();
        if (HasFatalFailure()) return;
        strategy_shots();
        if (HasFatalFailure()) return;
        search_shots();
        if (HasFatalFailure()) return;
    }
    // A position from the stream service: its detail and enlarged view, in Arabic first as the page stands now.
    position_set();
    if (HasFatalFailure()) return;
    quit();
}

class LightScreens : public ScreenSet {};
class DarkScreens : public ScreenSet {};

TEST_F(LightScreens, TheFirstRunScreensInEveryLanguageAtBothSizes) { run(kLight); }
TEST_F(DarkScreens, TheFirstRunScreensInEveryLanguageAtBothSizes) { run(kDark); }

}  // namespace
}  // namespace quindarex
