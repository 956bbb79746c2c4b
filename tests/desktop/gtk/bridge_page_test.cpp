/*
 * Loads a scripted page into a real web view, lets it call the backend in malformed, framed and
 * proper ways, and checks what came back. The fixture serves the page from memory and joins the
 * view to a real dispatcher over headless services, so notifications and browser openings are
 * recorded. Page and test keep in step through the document title: "ready" follows the page's last
 * step, then the test emits an event, and "done:" tells that it arrived. Only then is the page's
 * results object read out as JSON.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/runtime/runtime.hpp"
#include "desktop/gtk/assets.hpp"
#include "desktop/gtk/backend_bindings.hpp"
#include "desktop/gtk/main_thread.hpp"
#include "desktop/gtk/web_shell.hpp"
#include "desktop/headless/headless_services.hpp"
#include "startup/startup.hpp"
#include "tests/desktop/gtk/page_eval.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using namespace std::chrono_literals;
using desktop::gtk::WebShell;

// A page that tries the bridge the wrong ways and the right ones, then reports through its title.
constexpr const char* kPage = R"(<!doctype html><html><head><title>testing</title></head>
<body><script src="page.js"></script></body></html>)";

// The steps of run() are awaited one by one, since an own-origin frame left in the document
// changes the answer to the next call. The event listener is registered before the title becomes
// "ready", so the event the test sends afterwards finds it. The large integer goes through rawPost
// as text, because a JavaScript number would round 18446744073709551615 to 18446744073709551616.
// The raw string needs its JS delimiter, as the script itself contains a parenthesis followed by a
// quote.
constexpr const char* kScript = R"JS(
const results = {};
// A message exactly as given, through the page API's untouched form.
function rawPost(x) {
  return quindarex.call(x).then((reply) => {
    try { return JSON.parse(reply); } catch (err) { return { thrown: String(err) }; }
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
// What a frame of our own origin tries: the page API through its parent, and a channel of its own offered to
// the relay; each outcome comes back as one message.
const ATTACK = "const report = (k, v) => parent.postMessage({ attack: k, value: String(v) }, '*');" +
  "try { parent.quindarex.invoke('send_notification', { title: 'attack', body: 'x' })" +
  ".then((r) => report('invoke', 'answered ' + JSON.stringify(r)), (e) => report('invoke', 'refused: ' + e)); }" +
  " catch (e) { report('invoke', 'threw ' + e); }" +
  "const ch = new MessageChannel();" +
  "ch.port1.onmessage = (m) => report('offer', 'answered ' + JSON.stringify(m.data));" +
  "parent.dispatchEvent(new MessageEvent('quindarex-bridge-offer', { ports: [ch.port2] }));" +
  "parent.dispatchEvent(new Event('quindarex-bridge-ready'));" +
  "ch.port1.postMessage({ id: 1, message: JSON.stringify({ cmd: 'send_notification', args: { title: 'attack', body: 'y' } }) });" +
  "parent.dispatchEvent(new CustomEvent('quindarex-call', { detail: JSON.stringify({ id: 1, message: '{\\\"cmd\\\":\\\"get_config\\\"}' }) }));" +
  "setTimeout(() => report('offer', 'nothing'), 1500);";
function attackFrom(kind) {
  return new Promise((resolve) => {
    const got = {};
    const onMessage = (e) => {
      if (!e.data || !e.data.attack || got[e.data.attack]) return;
      got[e.data.attack] = e.data.value;
      if (got.invoke && got.offer) {
        window.removeEventListener("message", onMessage);
        f.remove();
        resolve(got);
      }
    };
    window.addEventListener("message", onMessage);
    const f = document.createElement("iframe");
    if (kind === "sandboxed") f.setAttribute("sandbox", "allow-scripts allow-same-origin");
    if (kind !== "written") f.srcdoc = "<script>" + ATTACK + "<" + "/script>";
    document.body.appendChild(f);
    if (kind === "written") {
      f.contentDocument.open();
      f.contentDocument.write("<script>" + ATTACK + "<" + "/script>");
      f.contentDocument.close();
    }
    setTimeout(() => resolve(Object.assign({ timeout: true }, got)), 6000);
  });
}
async function run() {
  results.pageSeesChannel = !!(window.webkit && window.webkit.messageHandlers &&
                               window.webkit.messageHandlers.quindarex);
  results.sandboxedFrame = await framePost();
  results.notJson = await rawPost("not json");
  for (const kind of ["srcdoc", "sandboxed", "written"]) results["attack_" + kind] = await attackFrom(kind);
  results.afterFrames = (await quindarex.invoke("get_config")).wallet_pubkeys !== undefined;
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
  // While a frame of the page's own origin exists the bridge serves nobody; gone, it serves the page again.
  try { await quindarex.invoke("get_config"); results.withFrame = "answered"; } catch (e) { results.withFrame = e; }
  frame.remove();
  quindarex.listen("tray-navigate", ({ event, payload }) => {
    results.event = [event, payload];
    document.title = "done:";
  });
  window.location.href = "https://example.invalid/elsewhere";
  await new Promise((r) => setTimeout(r, 300));
  results.location = location.href;
  document.title = "ready";
}
run();
)JS";

// A skip in SetUp keeps the test body from running, but TearDown still runs, so it must cope with
// a shell and a window that were never made.
class BridgePage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no display";
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "GTK cannot open the display";
        desktop::gtk::mark_main_thread();
        WebShell::Options o;
        o.serve = [](std::string_view url) {
            assets::ServedAsset a;
            std::string path = assets::request_path(url);
            if (path == "/index.html") {
                a.content_type = "text/html";
                a.body = kPage;
            } else if (path == "/page.js") {
                a.content_type = "text/javascript";
                a.body = kScript;
            } else {
                // A path outside the two known ones gets a failing status and names itself in the
                // body, which makes a mistyped asset easy to spot.
                a.status = 500;
                a.body = "asset not found: " + path;
            }
            return a;
        };
        o.bridge_js = desktop::gtk::bridge_script();
        // The callback keeps a pointer to the fixture and only notes the address, so no browser
        // starts and the test can assert that the list stayed empty.
        o.open_external = [this](const std::string& uri) { opened_.push_back(uri); };
        o.grants = desktop::gtk::standard_grants();
        shell_ = std::make_unique<WebShell>(o);
        // The handler must be in place before load(), because the page's script starts calling as
        // soon as it runs.
        shell_->set_call_handler(desktop::gtk::dispatcher_calls(dispatcher_));
        // An offscreen window lets the view be realized and laid out without showing anything on
        // the display.
        window_ = gtk_offscreen_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
        gtk_container_add(GTK_CONTAINER(window_), shell_->widget());
        gtk_widget_show_all(window_);
        shell_->load();
    }

    void TearDown() override {
        // The window goes first and takes the contained view down while the shell still exists.
        // The shell is then released here and not left to the destructor, where opened_, declared
        // later, would be gone before it.
        if (window_) gtk_widget_destroy(window_);
        shell_.reset();
    }

    std::string wait_title(const std::string& prefix) { return test::wait_for_title(shell_->view(), prefix); }
    std::string evaluate(const std::string& script) { return test::evaluate_in_page(shell_->view(), script); }

    // Members are built in this order and destroyed in reverse: the temporary home exists before
    // the runtime and dispatcher, and outlasts them.
    test::TempHome home_;
    Runtime rt_{2};
    platform::HeadlessServices services_{[](std::string_view, const std::string&) {}};
    PlatformServices platform_ = services_.services();
    // The command context holds the address of platform_ and an executor from rt_, so both must
    // stay declared above the dispatcher.
    Dispatcher dispatcher_{CommandContext{make_shared_state(AppConfig{}), &platform_, rt_.executor()},
                           build_command_table()};
    std::unique_ptr<WebShell> shell_;
    GtkWidget* window_ = nullptr;
    std::vector<std::string> opened_;
};

TEST_F(BridgePage, RefusesMalformedCallsAnswersRealOnesAndStaysOnItsOrigin) {
    // An exception that run() does not catch leaves the title at "testing", so this assertion
    // stops the test before it reads half-filled results.
    ASSERT_EQ(wait_title("ready"), "ready");
    EXPECT_STREQ(webkit_web_view_get_uri(shell_->view()), "quindarex-app://localhost/index.html");
    // The payload is JSON text, so the inner quotes belong to it: the page receives the string
    // settings, not a bare word.
    shell_->emit("tray-navigate", "\"settings\"");
    std::string title = wait_title("done:");
    ASSERT_EQ(title.rfind("done:", 0), 0u) << title;
    // The listener stores the event before it sets the title, so a snapshot taken after "done:"
    // already contains it.
    auto r = nlohmann::json::parse(evaluate("JSON.stringify(results)"));

    EXPECT_EQ(r["notJson"]["err"].get<std::string>().rfind("Invalid request: ", 0), 0u) << r.dump();
    EXPECT_EQ(r["noCmd"]["err"], "Invalid request: missing \"cmd\"");
    EXPECT_EQ(r["argsArray"]["err"], "Invalid request: \"args\" must be an object");
    // The argument reached the reader as the exact 64-bit integer the page wrote.
    EXPECT_NE(r["big"]["err"].get<std::string>().find("18446744073709551615"), std::string::npos) << r.dump();
    // Command names are matched with their case: get_config is answered a moment later, while this
    // spelling is refused and echoed back.
    EXPECT_EQ(r["unknown"], "Command Get_Config not found");
    EXPECT_EQ(r["configHasWallets"], true);
    // A command without a result resolves to null, which is how the page tells success here from a
    // rejected call.
    EXPECT_TRUE(r["notify"].is_null());
    EXPECT_NE(r["badArgs"].get<std::string>().find("`title`"), std::string::npos);
    EXPECT_EQ(r["frozen"], true);
    // Only the bridge's own script in the top frame reaches the channel.
    EXPECT_EQ(r["pageSeesChannel"], false);
    // Without allow-same-origin the sandboxed frame has an opaque origin. This text comes from its
    // catch branch, so reaching for the handler threw and no message was posted.
    EXPECT_EQ(r["sandboxedFrame"], "no channel");
    // The frame stayed on its blank page of our own origin, and the page was not navigated away.
    EXPECT_EQ(r["frame"], "about:blank");
    // The page assigned another address to its location and waited 300 ms before noting this
    // value.
    EXPECT_EQ(r["location"], "quindarex-app://localhost/index.html");
    // Frames of the page's own origin get nothing: not through the page API, not through a channel of their own.
    for (const char* kind : {"attack_srcdoc", "attack_sandboxed", "attack_written"}) {
        EXPECT_EQ(r[kind]["invoke"], "refused: The bridge serves only the application's own page") << kind << r.dump();
        // The frame's own timer reports "nothing" after 1500 ms. Only the first report for each
        // key is kept, so an earlier answer would stand here in its place.
        EXPECT_EQ(r[kind]["offer"], "nothing") << kind << r.dump();
    }
    // Each of those frames is removed once both its reports are in, and the next call from the
    // page is answered again.
    EXPECT_EQ(r["afterFrames"], true);
    EXPECT_EQ(r["withFrame"], "The bridge serves only the application's own page");
    EXPECT_EQ(r["event"], nlohmann::json::parse(R"(["tray-navigate","settings"])"));
    // Navigations without the user's gesture do not open the browser either.
    EXPECT_TRUE(opened_.empty());

    // The page's one notification; nothing from the frame.
    auto spawned = services_.notifier().spawned();
    // The frames' attempts and the call with a numeric title leave no entry, so exactly one
    // remains.
    ASSERT_EQ(spawned.size(), 1u);
    // The title is the second to last argument of the recorded command. Its quote and backslash
    // arrive as plain characters, with no escaping left over from JSON.
    EXPECT_EQ(spawned[0][spawned[0].size() - 2], "a\"b\\c");
}

}  // namespace
}  // namespace quindarex
