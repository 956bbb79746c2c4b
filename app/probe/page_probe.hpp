#pragma once

// A test-only way into the desktop app's page. It is compiled into the `quindarex-app-probe` executable alone
// (main.cpp built with QUINDAREX_PAGE_PROBE), which the GUI tests start; the shipped `quindarex-app` contains none
// of it and reads none of its environment.
//
// Requests arrive on standard input, one JSON object a line; each gets one answer line on standard output, in the
// order the answers are ready. Everything else the app prints, its log included, goes to standard error.
//   {"id": 1, "script": "return document.title"}
//       The script is the body of an async function run in the page's own world (it may await; `window.quindarex`
//       is the page's bridge). Answer: {"id": 1, "value": <the returned value as JSON, null for undefined>} or
//       {"id": 1, "error": "<the exception's text>"}.
//   {"id": 2, "release": "load_config"}
//       Lets the held answers of that command go (see QX_PROBE_HOLD). Answer: {"id": 2, "value": true}, false when
//       the command is not held.
//
// Environment:
//   QX_PROBE_HOLD=load_config:3000,has_wallet   Answers of the named commands wait that many milliseconds once the
//       command finished, or until released when no time is given. Each held answer logs "holding {name}".
//   QX_PROBE_CONNECT_ORIGIN=http://127.0.0.1:8123   One more http(s) origin the page may connect to.

#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/command.hpp"

namespace quindarex::probe {

class PageProbe {
public:
    // Reads the environment and moves standard output aside for the answers; call before anything prints.
    PageProbe();
    PageProbe(const PageProbe&) = delete;
    PageProbe& operator=(const PageProbe&) = delete;

    // The policy with the extra origin in its connect-src; unchanged without one.
    std::string widen_policy(std::string policy) const;
    // Replaces each held command of the table with one that answers after its hold.
    void hold_commands(CommandTable& table) const;
    // Starts reading requests; `view` answers the page's web view on the main thread, null while there is none.
    void start(std::function<WebKitWebView*()> view);
    // Gives standard output back to the answers before the process runs a new image of the app (a relaunch), so
    // that the new image's probe answers on the same stream.
    void hand_over() const;

    struct Hold {
        std::chrono::milliseconds time{0};  // zero: until released
        std::atomic<bool> released{false};
    };

private:
    struct Channel;
    std::shared_ptr<Channel> channel_;
    std::map<std::string, std::shared_ptr<Hold>> holds_;
    std::string connect_origin_;
};

}  // namespace quindarex::probe
