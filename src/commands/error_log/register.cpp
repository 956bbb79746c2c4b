/*
 * Lets the interface add to, read and clear the error log. Adding goes through error_log::append,
 * while reading and clearing work on the shared store directly; each handler awaits its operation
 * before it answers.
 */
#include "commands/error_log/register.hpp"

#include "error_log/error_log.hpp"
#include "error_log/store.hpp"

namespace quindarex {

namespace {

// Arguments are checked in the order source, message, code. The first that fails is the error
// returned, and nothing is logged then.
Task<CommandAnswer> log_error(CommandContext&, const CommandCall& call) {
    auto source = arg<std::string>(call, "source");
    if (!source.ok()) co_return std::move(source).take_error();
    auto message = arg<std::string>(call, "message");
    if (!message.ok()) co_return std::move(message).take_error();
    // The code may be absent, but reading it can still fail, so it is checked like the others.
    auto code = opt_arg<std::string>(call, "code");
    if (!code.ok()) co_return std::move(code).take_error();
    co_await error_log::append(std::move(source).value(), std::move(message).value(), std::move(code).value());
    co_return answer_null();
}

Task<CommandAnswer> get_error_log(CommandContext&, const CommandCall&) {
    auto entries = co_await error_log::log_store().snapshot();
    co_return error_log::entries_to_json(entries, false);
}

Task<CommandAnswer> clear_error_log(CommandContext&, const CommandCall&) {
    co_await error_log::log_store().clear();
    co_return answer_null();
}

}  // namespace

void register_error_log_commands(CommandTable& t) {
    t.add("log_error", log_error);
    t.add("get_error_log", get_error_log);
    t.add("clear_error_log", clear_error_log);
}

}  // namespace quindarex
