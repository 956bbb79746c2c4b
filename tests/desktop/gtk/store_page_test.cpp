/*
 * Loads small pages from an in-memory store into a real WebKitGTK view and checks what the content
 * policy lets them do, whether images show, whether local storage lasts and when the first-load
 * hook runs. Each page carries a probe script that leaves its findings in window.results and then
 * sets the title to "done". The fixture packs an export into a store, opens a shell whose serve
 * callback answers from that store, waits for the title and reads the findings back as JSON. A
 * test may swap the export before opening the page, or close the page and open it again over the
 * same data folder.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "app_context/app_context.hpp"
#include "assets/pack/pack.hpp"
#include "assets/serve.hpp"
#include "desktop/gtk/assets.hpp"
#include "desktop/gtk/main_thread.hpp"
#include "desktop/gtk/web_shell.hpp"
#include "tests/desktop/gtk/page_eval.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using namespace std::chrono_literals;
using desktop::gtk::WebShell;

// The inline script that has to run, set against the one the probe injects, which must not.
constexpr const char* kBoot = "window.bootRan = true;";

// A page whose one inline script is in the store's hashes, and a script file that tries what the policy forbids.
std::vector<assets::ExportFile> policy_export() {
    std::string page = std::string("<!doctype html><html><head><title>loading</title><script>") + kBoot +
                       "</script><style>body{margin:0}</style></head><body><script src=\"/probe.js\"></script>"
                       "</body></html>";
    // The order of the steps matters. The injected script is checked right after it is appended,
    // because an inline script that is allowed runs during the insertion. The stored value is read
    // before it is written, so a first visit reports null and leaves "value-first", which the next
    // visit then reports. The title comes last, so that whoever waits for it finds window.results
    // in place.
    const char* probe = R"JS(
(async () => {
  const out = { bootRan: window.bootRan === true, violations: [] };
  document.addEventListener("securitypolicyviolation", (e) => out.violations.push(e.violatedDirective));
  const s = document.createElement("script");
  s.textContent = "window.injectedRan = true;";
  document.head.appendChild(s);
  out.injectedRan = window.injectedRan === true;
  try { await fetch("https://outside.example.com/x"); out.fetch = "reached"; } catch (e) { out.fetch = "failed"; }
  try { out.evalRan = eval("1 + 1") === 2; } catch (e) { out.evalRan = false; }
  out.styleNonce = document.querySelector("style").nonce.length > 0;
  out.stored = localStorage.getItem("kept");
  localStorage.setItem("kept", "value-" + (out.stored ? "again" : "first"));
  await new Promise((r) => setTimeout(r, 200));
  window.results = out;
  document.title = "done";
})();
)JS";
    return {{"/index.html", page}, {"/probe.js", probe}};
}

// A page with the interface's own logo and icon, as the screens show them.
std::vector<assets::ExportFile> image_export() {
    std::string page =
        "<!doctype html><html><head><title>loading</title></head><body>"
        "<img id=\"png\" src=\"/logo-dark.png\"><img id=\"svg\" src=\"/solana.svg\">"
        "<script src=\"/probe.js\"></script></body></html>";
    // By the load event each image has loaded or failed. A failed image counts as complete with a
    // width of 0 and -1 marks one that is not complete, so only a positive number means the image
    // was decoded.
    const char* probe = R"JS(
window.addEventListener("load", () => {
  const size = (id) => { const i = document.getElementById(id); return i.complete ? i.naturalWidth : -1; };
  window.results = { png: size("png"), svg: size("svg") };
  document.title = "done";
});
)JS";
    std::filesystem::path pub = std::filesystem::path(QX_SOURCE_DIR) / "frontend/public";
    return {{"/index.html", page},
            {"/probe.js", probe},
            {"/logo-dark.png", test::read_file(pub / "logo-dark.png")},
            {"/solana.svg", test::read_file(pub / "solana.svg")}};
}

class StorePage : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here and googletest leaves out the test body, but it still calls
    // TearDown, which therefore has to cope with a window and a shell that were never made.
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no display";
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "GTK cannot open the display";
        desktop::gtk::mark_main_thread();
        use_export(policy_export());
    }

    void use_export(std::vector<assets::ExportFile> files) {
        auto packed = assets::pack_export(std::move(files), 5);
        ASSERT_TRUE(packed.ok());
        store_ = std::make_unique<assets::InMemoryStore>(std::move(packed).value());
    }

    void open_page(std::function<void()> after_first_load = nullptr) {
        WebShell::Options o;
        o.after_first_load = std::move(after_first_load);
        // The callback looks store_ up at each request, so the fixture and its store must outlive
        // the shell.
        o.serve = [this](std::string_view url) {
            return assets::serve_request(store_->store(), url, content_security_policy());
        };
        o.bridge_js = desktop::gtk::bridge_script();
        // The folder is the same for each open within one test, which lets a second shell find
        // what the first one stored. Googletest builds a new fixture for each test, so nothing
        // carries over between tests.
        o.data_dir = (home_.path() / "webview").string();
        shell_ = std::make_unique<WebShell>(o);
        window_ = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(window_), shell_->widget());
        gtk_widget_show_all(window_);
        shell_->load();
    }

    void close_page() {
        // Clearing window_ keeps TearDown from destroying the same widget a second time.
        gtk_widget_destroy(window_);
        window_ = nullptr;
        shell_.reset();
        // The web process writes local storage behind the page's back: let it finish.
        auto until = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < until) {
            // Handles what is pending without blocking, then sleeps briefly, so the deadline is
            // still checked when no events arrive.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    void TearDown() override {
        if (window_) gtk_widget_destroy(window_);
        shell_.reset();
    }

    // The outcome of the wait is dropped on purpose: a page that never set its results answers
    // null, and text that does not parse gives a discarded value instead of an exception. Neither
    // is an object, so callers check is_object() before they index.
    nlohmann::json results() {
        (void)test::wait_for_title(shell_->view(), "done");
        return nlohmann::json::parse(test::evaluate_in_page(shell_->view(), "JSON.stringify(window.results || null)"),
                                     nullptr, false);
    }

    // Members are destroyed in reverse order: the shell goes before the store it is served from,
    // and the home goes last.
    test::TempHome home_;
    std::unique_ptr<assets::InMemoryStore> store_;
    std::unique_ptr<WebShell> shell_;
    GtkWidget* window_ = nullptr;
};

TEST_F(StorePage, ThePolicyRunsOnlyHashedScriptsKeepsThePageHomeAndLocalStorageLasts) {
    open_page();
    auto r = results();
    ASSERT_TRUE(r.is_object()) << r.dump();
    EXPECT_EQ(r["bootRan"], true);
    EXPECT_EQ(r["injectedRan"], false) << "an inline script without its hash ran";
    EXPECT_EQ(r["fetch"], "failed") << "a fetch to an origin outside the policy went out";
    EXPECT_EQ(r["evalRan"], false);
    EXPECT_EQ(r["styleNonce"], true);
    // Null shows that the data folder started out empty, which the "value-first" expected below
    // depends on.
    EXPECT_TRUE(r["stored"].is_null());
    close_page();

    open_page();
    auto again = results();
    ASSERT_TRUE(again.is_object()) << again.dump();
    EXPECT_EQ(again["stored"], "value-first") << "local storage did not survive the restart";
}

TEST_F(StorePage, TheStoresImagesShowUnderThePolicy) {
    use_export(image_export());
    open_page();
    auto r = results();
    ASSERT_TRUE(r.is_object()) << r.dump();
    EXPECT_GT(r["png"].get<int>(), 0) << "the PNG logo did not show";
    EXPECT_GT(r["svg"].get<int>(), 0) << "the SVG icon did not show";
}

// Iterates the main loop until `done` holds or 10 s have passed; answers whether it holds.
bool spin_until(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < until) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

TEST_F(StorePage, TheFirstLoadHookRunsOnceWhenThePageHasLoadedAndNotForAReload) {
    use_export(image_export());
    int runs = 0;
    int finished = 0;
    bool loading_at_run = true;
    open_page([&] {
        ++runs;
        loading_at_run = webkit_web_view_is_loading(shell_->view());
    });
    // The plus sign turns the lambda into a plain function pointer that G_CALLBACK can cast. Such
    // a lambda cannot capture, so the counter travels as the user data.
    g_signal_connect(shell_->view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer n) {
                         if (e == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(n);
                     }),
                     &finished);
    EXPECT_EQ(runs, 0) << "the hook ran before the page loaded";
    ASSERT_TRUE(spin_until([&] { return finished == 1; }));
    // The loop is not iterated again between the first finished load and this check, so the hook
    // must have run by then.
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(loading_at_run) << "the hook ran while the page was still loading";
    auto r = results();
    EXPECT_GT(r["png"].get<int>(), 0);

    webkit_web_view_reload(shell_->view());
    ASSERT_TRUE(spin_until([&] { return finished == 2; }));
    EXPECT_EQ(runs, 1) << "the hook ran again for a later load";
}

}  // namespace
}  // namespace quindarex
