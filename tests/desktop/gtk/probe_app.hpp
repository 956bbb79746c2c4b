#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/desktop/gtk/app_process.hpp"

namespace quindarex::test {

// The desktop app built with its test-only page probe (`quindarex-app-probe`, see app/probe/page_probe.hpp): the
// real app serving the real built interface, with a way to run scripts in its page.
//
//   ProbeApp app(env);                       // env as for AppProcess: HOME, XDG_* dirs, G_MESSAGES_DEBUG, and
//                                            // QX_PROBE_HOLD / QX_PROBE_CONNECT_ORIGIN when wanted
//   ASSERT_TRUE(app.wait_for_page());        // the interface's document is there
//   nlohmann::json v = app.eval("return document.title");               // body of an async function
//   app.eval("return await window.quindarex.invoke('get_config')");     // a bridge call as the page makes it
//   ASSERT_TRUE(app.wait_until("document.querySelector('[data-screen=onboarding]')"));
//   app.release("load_config");              // lets a held answer go
//
// eval throws std::runtime_error with the script's error text (or a timeout text), which a test reports as its
// failure; ask() answers the error instead. The app's log lines (G_MESSAGES_DEBUG=quindarex) are process()'s
// output lines.
class ProbeApp {
public:
    struct Answer {
        std::optional<nlohmann::json> value;  // none on failure
        std::string error;
        bool ok() const { return value.has_value(); }
    };

    // `args` follow the program name (deep links, for instance). The program is the test build in the build folder
    // unless `program` names another copy of it, an installed one.
    explicit ProbeApp(const std::vector<std::string>& env, const std::vector<std::string>& args = {},
                      const std::string& program = "");

    Answer ask(const std::string& script, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    nlohmann::json eval(const std::string& script, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Evaluates the expression again and again until it is truthy; false when the time runs out first.
    bool wait_until(const std::string& expression, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits until the page of the app's own origin has loaded its document.
    bool wait_for_page(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Lets the held answers of a command go; false when the command was not held or the app did not answer.
    bool release(const std::string& command);
    // Answers the page's requests to the price service, its own peer outside this machine, in the page itself with
    // that dollar price of SOL; the dashboard asks it once it shows.
    void answer_prices(double sol_usd);
    // Takes a picture of the screen once it shows the page as it stands now; false when it never did in time.
    bool screenshot(const std::filesystem::path& png, std::chrono::milliseconds timeout = std::chrono::seconds(60));

    AppProcess& process() { return process_; }

private:
    nlohmann::json request(nlohmann::json message, std::chrono::milliseconds timeout);

    AppProcess process_;
    long next_id_ = 0;
    int shots_ = 0;
    // Where the screen showed the last screenshot's marker.
    std::optional<std::pair<int, int>> mark_at_;
};

// Scripts for ProbeApp::eval that act on the page as a user's clicks and typing do, through the DOM events React
// listens to.
//
// The text as a JavaScript string literal.
std::string js_text(const std::string& s);
// `body` after the helpers it may call: qx.button(text) and qx.click(text) find a button by its text,
// qx.press(selector, index = 0) presses one by its place (texts change with the language),
// qx.type(selector, index, value) types into a field, qx.alert() reads the page's alert (null without one).
std::string page_script(const std::string& body);
// Types the passphrase into the unlock screen's field and presses its submit button.
std::string unlock_script(const std::string& passphrase);
// Expressions for wait_until: the page shows the screen (data-screen), the step (data-step) of that name.
std::string screen_is(const std::string& name);
std::string step_is(const std::string& name);

}  // namespace quindarex::test
