#pragma once

#include <string>

#include "framework/dispatcher.hpp"

namespace quindarex::test {

// Dispatches one command with arguments given as JSON text and waits for its answer.
CommandAnswer dispatch_and_wait(Dispatcher& dispatcher, const std::string& name, const std::string& args_json);

}  // namespace quindarex::test
