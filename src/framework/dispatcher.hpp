#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "framework/command.hpp"

namespace quindarex {

// The application's 61 command names.
extern const std::array<std::string_view, 61> kCommandNames;

// Matches calls exactly against the 61 names and runs each as its own task on the runtime.
class Dispatcher {
public:
    Dispatcher(CommandContext ctx, CommandTable table) : ctx_(std::move(ctx)), table_(std::move(table)) {}

    // false when the name is not one of the 61 (the caller answers "Command {name} not found");
    // otherwise the answer follows once through `resolve`, from a runtime thread.
    bool dispatch(CommandCall call, std::function<void(CommandAnswer)> resolve);

    const CommandContext& context() const { return ctx_; }

private:
    CommandContext ctx_;
    CommandTable table_;
};

std::string command_not_found(std::string_view name);

}  // namespace quindarex
