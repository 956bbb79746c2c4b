/*
 * Loads a small page into a real WebShell and checks what the script bridge lets it do. The page's
 * script makes malformed and valid calls, tries the channel from a sandboxed frame and attempts to
 * navigate away, collecting each outcome in one object. It reports through the document title:
 * "ready" once its listener is set, then, after the test emits an event, "done:" followed by the
 * object as JSON. The test runs the GTK main loop itself while it waits for those titles, then
 * compares the members one by one.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/runtime/runtime.hpp"
#include "platform/gtk/assets.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/web_shell.hpp"
#include "platform/headless/headless_services.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using namespace std::chrono_literals;
using platform::gtk::Asset;
using platform::gtk::WebShell;

// A page that tries the bridge the wrong ways and the right ones, then reports through its title.
constexpr const char* kPage = R"(<!doctype html><html><head><title>testing</title></head>
<body><script src="page.js"></script></body></html>)";

// Runs from top to bottom, so a step that never settles keeps the title from reaching "ready". The
// listener is registered before that title is set; an event emitted earlier could find nobody
// listening. rawPost numbers its messages from 1001 and ignores answers with another id, and it
// resolves with the whole reply, so a refusal shows up as an object with "err". The invoke calls
// reject with the error text itself.
constexpr const char* kScript = R"JS(
const results = {};
// A message exactly as given, through the bridge's own event channel (the page's world has no direct channel).
let rawId = 1000;
function rawPost(x) {
  const id = ++rawId;
  return new Promise((resolve) => {
    const onAnswer = (e) => {
      const m = JSON.parse(e.detail);
      if (m.id !== id) return;
      window.removeEventListener("quindarex-answer", onAnswer);
      try { resolve(JSON.parse(m.reply)); } catch (err) { resolve({ thrown: String(err) }); }
    };
    window.addEventListener("quindarex-answer", onAnswer);
    window.dispatchEvent(new CustomEvent("quindarex-call", { detail: JSON.stringify({ id, message: x }) }));
  });
}
// A sandboxed frame of another origin tries the message channel directly.
function framePost() {
  return new Promise((resolve) => {
    const f = document.createElement("iframe");
    f.setAttribute("sandbox", "allow-scripts");
    const message = JSON.stringify(JSON.stringify({ cmd: "send_notification", args: { title: "frame", body: "x" } }));
    f.srcdoc = "<script>try { window.webkit.messageHandlers.quindarex.postMessage(" + message + ")" +
      ".then((r) => parent.postMessage('answered: ' + r, '*'), (e) => parent.postMessage('rejected', '*')); }" +
      " catch (e) { parent.postMessage('no channel', '*'); }<" + "/script>";
    window.addEventListener("message", (e) => resolve(String(e.data)), { once: true });
    document.body.appendChild(f);
    setTimeout(() => resolve("timeout"), 3000);
  });
}
async function run() {
  results.pageSeesChannel = !!(window.webkit && window.webkit.messageHandlers &&
                               window.webkit.messageHandlers.quindarex);
  results.sandboxedFrame = await framePost();
  results.notJson = await rawPost("not json");
  results.number = await rawPost(42);
  results.noCmd = await rawPost('{"cmd":5}');
  results.argsArray = await rawPost('{"cmd":"get_config","args":[1]}');
  results.big = await rawPost('{"cmd":"set_tray_visible","args":{"visible":18446744073709551615}}');
  try { await quindarex.invoke("Get_Config"); results.unknown = "resolved"; } catch (e) { results.unknown = e; }
  const cfg = await quindarex.invoke("get_config");
  results.configHasWallets = Array.isArray(cfg.wallet_pubkeys);
  results.notify = await quindarex.invoke("send_notification", { title: 'a"b\\c', body: "x" });
  try { await quindarex.invoke("send_notification", { title: 1 }); } catch (e) { results.badArgs = e; }
  results.frozen = Object.isFrozen(window.quindarex);
  const frame = document.createElement("iframe");
  frame.src = "data:text/html,<p>elsewhere</p>";
  document.body.appendChild(frame);
  await new Promise((r) => setTimeout(r, 300));
  try { results.frame = frame.contentWindow.location.href; } catch (e) { results.frame = "other origin"; }
  quindarex.listen("tray-navigate", ({ event, payload }) => {
    results.event = [event, payload];
    document.title = "done:" + JSON.stringify(results);
  });
  window.location.href = "https://example.invalid/elsewhere";
  await new Promise((r) => setTimeout(r, 300));
  results.location = location.href;
  document.title = "ready";
}
run();
)JS";

// Hosts the page in an offscreen window, with headless services behind the dispatcher, so
// notifications are recorded and can be counted.
class BridgePage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no display";
        // Unlike gtk_init, this returns false when the display cannot be opened, which lets the
        // test be skipped instead of ending the process.
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "GTK cannot open the display";
        platform::gtk::mark_main_thread();
        WebShell::Options o;
        // Serves just the two names the page needs; any other path has no asset.
        o.assets = [](std::string_view path) -> std::optional<Asset> {
            if (path == "index.html") return Asset{kPage, "text/html"};
            if (path == "page.js") return Asset{kScript, "text/javascript"};
            return std::nullopt;
        };
        o.bridge_js = platform::gtk::bridge_script();
        // Records the address instead of opening a browser, so the test can show that nothing was
        // passed on.
        o.open_external = [this](const std::string& uri) { opened_.push_back(uri); };
        shell_ = std::make_unique<WebShell>(o);
        // Set before load(), because the page starts calling as soon as its script runs.
        shell_->set_dispatcher(&dispatcher_);
        window_ = gtk_offscreen_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
        gtk_container_add(GTK_CONTAINER(window_), shell_->widget());
        gtk_widget_show_all(window_);
        shell_->load();
    }

    // Also runs after a skip in SetUp, when there is no window and no shell yet, hence the null
    // check.
    void TearDown() override {
        if (window_) gtk_widget_destroy(window_);
        shell_.reset();
    }

    // Answers the whole title once it starts with `prefix`. On a timeout it answers a text that
    // names the last title instead: a page stuck before its first report gives "timeout; title
    // testing", which then appears in the failed comparison.
    std::string wait_title(const std::string& prefix, std::chrono::milliseconds timeout = 30s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            // Handles what is pending without blocking. The page's calls and the title changes
            // arrive through this loop, so merely sleeping would make no progress.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            const char* t = webkit_web_view_get_title(shell_->view());
            if (t && std::string_view(t).substr(0, prefix.size()) == prefix) return t;
            std::this_thread::sleep_for(5ms);
        }
        const char* t = webkit_web_view_get_title(shell_->view());
        return std::string("timeout; title ") + (t ? t : "");
    }

    test::TempHome home_;
    Runtime rt_{2};
    platform::HeadlessServices services_{[](std::string_view, const std::string&) {}};
    PlatformServices platform_ = services_.services();
    // Holds the address of `platform_` and the executor of `rt_`, so both must be declared above
    // it and thus outlive it.
    Dispatcher dispatcher_{CommandContext{make_shared_state(AppConfig{}), &platform_, rt_.executor()},
                           build_command_table()};
    // Declared after the dispatcher it points to, so it is destroyed first even without TearDown.
    std::unique_ptr<WebShell> shell_;
    GtkWidget* window_ = nullptr;
    std::vector<std::string> opened_;
};

TEST_F(BridgePage, RefusesMalformedCallsAnswersRealOnesAndStaysOnItsOrigin) {
    ASSERT_EQ(wait_title("ready"), "ready");
    EXPECT_STREQ(webkit_web_view_get_uri(shell_->view()), "quindarex://app/index.html");
    // The payload is JSON text, not a plain string: the inner quotes make it the string "settings"
    // on the page.
    shell_->emit("tray-navigate", "\"settings\"");
    std::string title = wait_title("done:");
    // The search is pinned to position 0, so this is a test for the prefix; substr(5) below then
    // drops the five characters of "done:".
    ASSERT_EQ(title.rfind("done:", 0), 0u) << title;
    auto r = nlohmann::json::parse(title.substr(5));

    // Only the start is fixed, as the rest describes the JSON error.
    EXPECT_EQ(r["notJson"]["err"].get<std::string>().rfind("Invalid request: ", 0), 0u) << r.dump();
    // 42 is a valid JSON value, but the message itself has to be a string holding JSON.
    EXPECT_EQ(r["number"]["err"], "Invalid request: expected a JSON text");
    EXPECT_EQ(r["noCmd"]["err"], "Invalid request: missing \"cmd\"");
    EXPECT_EQ(r["argsArray"]["err"], "Invalid request: \"args\" must be an object");
    // The argument reached the reader as the exact 64-bit integer the page wrote.
    EXPECT_NE(r["big"]["err"].get<std::string>().find("18446744073709551615"), std::string::npos) << r.dump();
    // Command names are case-sensitive: "get_config" is answered a moment later in the same
    // script.
    EXPECT_EQ(r["unknown"], "Command Get_Config not found");
    EXPECT_EQ(r["configHasWallets"], true);
    EXPECT_TRUE(r["notify"].is_null());
    EXPECT_NE(r["badArgs"].get<std::string>().find("`title`"), std::string::npos);
    EXPECT_EQ(r["frozen"], true);
    // Only the bridge's own script in the top frame reaches the channel.
    EXPECT_EQ(r["pageSeesChannel"], false);
    // The frame answers "no channel" when reaching for the handler throws. A posted message would
    // give "answered: ..." or "rejected", and silence gives "timeout" after three seconds.
    EXPECT_EQ(r["sandboxedFrame"], "no channel");
    // The frame stayed on its blank page of our own origin, and the page was not navigated away.
    EXPECT_EQ(r["frame"], "about:blank");
    // The script assigned another address to window.location and waited 300 ms before reading
    // this.
    EXPECT_EQ(r["location"], "quindarex://app/index.html");
    EXPECT_EQ(r["event"], nlohmann::json::parse(R"(["tray-navigate","settings"])"));
    // Navigations without the user's gesture do not open the browser either.
    EXPECT_TRUE(opened_.empty());

    // The page's one notification; nothing from the frame.
    auto spawned = services_.notifier().spawned();
    // The page's other attempt, with a number as its title, must not have spawned anything either.
    // The assertion also guards the index below.
    ASSERT_EQ(spawned.size(), 1u);
    // The title is the last argument but one. Its quote and backslash arrive unchanged, so no
    // layer on the way escaped them twice or dropped them.
    EXPECT_EQ(spawned[0][spawned[0].size() - 2], "a\"b\\c");
}

}  // namespace
}  // namespace quindarex
