#include "tests/desktop/gtk/probe_app.hpp"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "tests/desktop/gtk/screen_capture.hpp"
#include "tests/desktop/gtk/screen_pixels.hpp"

namespace quindarex::test {

namespace {

std::vector<std::string> probe_argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program.empty() ? std::string(QX_APP_PROBE_BIN) : program};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

ProbeApp::ProbeApp(const std::vector<std::string>& env, const std::vector<std::string>& args,
                   const std::string& program)
    : process_(probe_argv(program, args), env, AppProcess::Streams::Separate) {}

nlohmann::json ProbeApp::request(nlohmann::json message, std::chrono::milliseconds timeout) {
    const long id = ++next_id_;
    message["id"] = id;
    if (!process_.write_input(message.dump() + "\n")) return {{"error", "the app does not take requests"}};
    auto line = process_.take_stdout_line(
        [id](const std::string& l) {
            auto j = nlohmann::json::parse(l, nullptr, false);
            return j.is_object() && j.contains("id") && j["id"] == id;
        },
        timeout);
    if (!line) return {{"error", "no answer within " + std::to_string(timeout.count()) + " ms"}};
    return nlohmann::json::parse(*line);
}

ProbeApp::Answer ProbeApp::ask(const std::string& script, std::chrono::milliseconds timeout) {
    auto reply = request({{"script", script}}, timeout);
    Answer a;
    if (reply.contains("value")) {
        a.value = reply["value"];
    } else {
        a.error = reply.value("error", std::string("an answer without a value"));
    }
    return a;
}

nlohmann::json ProbeApp::eval(const std::string& script, std::chrono::milliseconds timeout) {
    Answer a = ask(script, timeout);
    if (!a.ok()) throw std::runtime_error("the page's script failed: " + a.error + "\nscript: " + script);
    return *a.value;
}

bool ProbeApp::wait_until(const std::string& expression, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // How long an answer is waited for beyond the page's own wait: a page that is being replaced drops the
    // requests it had, so a request goes unanswered now and then; a page too busy to answer soon gets longer.
    auto patience = std::chrono::milliseconds(500);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The page tests the expression itself whenever its document changes, and now and then for the rest of
        // its state, so that the wait ends as soon as it holds without keeping the page busy.
        const auto chunk = std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(1000));
        const std::string script = "const holds = () => { try { return Boolean(" + expression +
                                   "); } catch (e) { return false; } };"
                                   "if (holds()) return true;"
                                   "return await new Promise((resolve) => {"
                                   "  const done = (v) => { seen.disconnect(); clearInterval(poll); clearTimeout(end);"
                                   "    resolve(v); };"
                                   "  const check = () => { if (holds()) done(true); };"
                                   "  const seen = new MutationObserver(check);"
                                   "  seen.observe(document, { subtree: true, childList: true, attributes: true,"
                                   "    characterData: true });"
                                   "  const poll = setInterval(check, 40);"
                                   "  const end = setTimeout(() => done(holds()), " +
                                   std::to_string(chunk.count()) + "); });";
        Answer a = ask(script, chunk + patience);
        if (a.ok() && *a.value == true) return true;
        if (std::chrono::steady_clock::now() >= deadline || !process_.running()) return false;
        if (!a.ok() && a.error.rfind("no answer", 0) == 0) {
            patience = std::min(patience * 2, std::chrono::milliseconds(4000));
            continue;
        }
        // The page answers again, soon enough.
        patience = std::chrono::milliseconds(500);
        // No page to ask yet: a moment before the next request.
        if (!a.ok()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool ProbeApp::wait_for_page(std::chrono::milliseconds timeout) {
    return wait_until(
        "location.href.startsWith('quindarex-app://localhost/') && document.readyState === 'complete' && "
        "document.getElementById('root') !== null",
        timeout);
}

bool ProbeApp::release(const std::string& command) {
    auto reply = request({{"release", command}}, std::chrono::seconds(10));
    return reply.contains("value") && reply["value"] == true;
}

void ProbeApp::answer_prices(double sol_usd) {
    eval(
        "const real = window.fetch.bind(window);"
        "window.fetch = (input, init) => {"
        "  const url = typeof input === 'string' ? input : input.url;"
        "  if (!url.includes('/api/v3/simple/price')) return real(input, init);"
        "  return Promise.resolve(new Response(JSON.stringify({ solana: { usd: " +
        nlohmann::json(sol_usd).dump() +
        " } }),"
        "    { headers: { 'content-type': 'application/json' } }));"
        "}; return true;");
}

// Painting runs well behind the page under a software-rendered display, so a small marker of alternating colour is
// put in the page's corner and the picture is taken again until the marker's new colour is in it: frames are
// painted in order, so that frame holds everything the page did before.
bool ProbeApp::screenshot(const std::filesystem::path& png, std::chrono::milliseconds timeout) {
    const bool first_colour = shots_++ % 2 == 0;
    eval(
        "let m = document.getElementById('qx-shot-mark');"
        "if (!m) { m = document.createElement('div'); m.id = 'qx-shot-mark';"
        "  m.style.cssText = 'position:fixed;left:0;top:0;width:8px;height:8px;z-index:2147483647;"
        "pointer-events:none'; document.body.appendChild(m); }"
        "m.style.background = '" +
        std::string(first_colour ? "rgb(255, 0, 128)" : "rgb(0, 255, 128)") + "'; return true;");
    const Rgb mark = first_colour ? Rgb{255, 0, 128} : Rgb{0, 255, 128};
    const auto whole = screen_area();
    if (!whole) return false;
    // The marker stands where it stood last time unless the window moved.
    const Area watch = mark_at_ ? Area{mark_at_->first - 8, mark_at_->second - 8, 24, 24} : *whole;
    auto picture = capture_marked(*whole, watch, mark, 30, timeout);
    if (!picture) return false;
    mark_at_ = find_near(*picture, mark, 8);
    return picture->save(png);
}

namespace {

const std::string kPageHelpers = R"JS(
const qx = {
  button(text) {
    return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  },
  click(text) {
    const b = qx.button(text);
    if (!b) throw new Error('no button "' + text + '"');
    if (b.disabled) throw new Error('button "' + text + '" is disabled');
    b.click();
    return true;
  },
  press(selector, index = 0) {
    const b = document.querySelectorAll(selector)[index];
    if (!b) throw new Error('nothing at ' + selector + ' #' + index);
    if (b.disabled) throw new Error(selector + ' #' + index + ' is disabled');
    b.click();
    return true;
  },
  type(selector, index, value) {
    const el = document.querySelectorAll(selector)[index];
    if (!el) throw new Error('no field ' + selector + ' #' + index);
    el.focus();
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
    return true;
  },
  alert() {
    const a = document.querySelector('[role=alert]');
    return a ? a.textContent.trim() : null;
  },
};
)JS";

}  // namespace

std::string js_text(const std::string& s) { return nlohmann::json(s).dump(); }

std::string page_script(const std::string& body) { return kPageHelpers + body; }

std::string unlock_script(const std::string& passphrase) {
    return page_script("qx.type('#unlock-passphrase', 0, " + js_text(passphrase) +
                       "); return qx.press('[data-screen=unlock] button[type=submit]');");
}

std::string screen_is(const std::string& name) {
    return "document.querySelector('[data-screen=" + js_text(name) + "]') !== null";
}

std::string step_is(const std::string& name) {
    return "document.querySelector('[data-step=" + js_text(name) + "]') !== null";
}

}  // namespace quindarex::test
