#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

namespace quindarex::test {

// The text of a script's value in the page's world, running the main loop until it is there ("" on failure).
std::string evaluate_in_page(WebKitWebView* view, const std::string& script,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the main loop until the page's title starts with the prefix; answers the title or a timeout text.
std::string wait_for_title(WebKitWebView* view, const std::string& prefix,
                           std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace quindarex::test
