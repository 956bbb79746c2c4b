#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "framework/command.hpp"

namespace quindarex {

// Matches calls exactly against the names of its table and runs each as its own task on the runtime.
class Dispatcher {
public:
    Dispatcher(CommandContext ctx, CommandTable table) : ctx_(std::move(ctx)), table_(std::move(table)) {}

    // false when the table has no command of that name (the caller answers "Command {name} not found");
    // otherwise the answer follows once through `resolve`, from a runtime thread.
    bool dispatch(CommandCall call, std::function<void(CommandAnswer)> resolve);

    const CommandContext& context() const { return ctx_; }
    // The names it answers, in ascending order.
    std::vector<std::string_view> command_names() const { return table_.names(); }

private:
    CommandContext ctx_;
    CommandTable table_;
};

std::string command_not_found(std::string_view name);

}  // namespace quindarex
