/*
 * Exposes the activity log to the interface as two commands. Each handler awaits the function of
 * the same name in the activity namespace and turns its Result into a command answer, passing an
 * error on unchanged.
 */
#include "commands/activity/register.hpp"

#include "commands/activity/activity_log.hpp"

namespace quindarex {

namespace {

Task<CommandAnswer> save_activity_log(CommandContext&, const CommandCall& call) {
    // Entries that do not convert end the command before the file is touched.
    auto entries = arg<std::vector<json::Value>>(call, "entries");
    if (!entries.ok()) co_return std::move(entries).take_error();
    auto saved = co_await activity::save_activity_log(std::move(entries).value());
    if (!saved.ok()) co_return std::move(saved).take_error();
    co_return answer_null();
}

Task<CommandAnswer> load_activity_log(CommandContext&, const CommandCall&) {
    auto loaded = co_await activity::load_activity_log();
    if (!loaded.ok()) co_return std::move(loaded).take_error();
    co_return answer_json(*loaded);
}

}  // namespace

void register_activity_commands(CommandTable& t) {
    t.add("save_activity_log", save_activity_log);
    t.add("load_activity_log", load_activity_log);
}

}  // namespace quindarex
