#pragma once

#include <string>
#include <vector>

#include "core/result.hpp"

namespace quindarex::platform {

// Starts a program with an argument vector (never through a shell) and does not wait for it.
// argv[0] is looked up on PATH. Fails when the program cannot be started.
Result<void> spawn_detached(const std::vector<std::string>& argv);

}  // namespace quindarex::platform
