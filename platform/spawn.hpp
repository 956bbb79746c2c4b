#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace quindarex::platform {

// Starts a program with an argument vector (never through a shell) and does not wait for it.
// argv[0] is looked up on PATH. Fails when the program cannot be started.
Result<void> spawn_detached(const std::vector<std::string>& argv);

// Starts a program the same way and reports how it went: that it could not start, or its exit status when it ends
// within `patience`. One still running by then (an opener that became the program it opened) counts as started.
// `done` runs once, on a thread of its own when the program started.
void spawn_reporting(const std::vector<std::string>& argv, std::chrono::milliseconds patience,
                     std::function<void(Result<void>)> done);

}  // namespace quindarex::platform
