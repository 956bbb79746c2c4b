/*
 * Checks how the command table treats names: adding one twice ends the process, and the
 * replacement meant for tests works only on a name already added. Commands answer with fixed
 * texts, so a lookup shows which function the table holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/runtime/runtime.hpp"
#include "framework/command.hpp"

namespace quindarex {
namespace {

CommandFn answering(std::string text) {
    return [text](CommandContext&, const CommandCall&) -> Task<CommandAnswer> { co_return text; };
}

// The name must be in the table, since the result of find is dereferenced unchecked. The inner
// coroutine may take references because run_blocking waits for it while they are alive.
std::string answer_of(const CommandTable& table, const std::string& name) {
    Runtime rt{1};
    CommandContext ctx{make_shared_state(AppConfig{}), nullptr, rt.executor()};
    auto text = [](const CommandFn& fn, CommandContext& ctx, CommandCall call) -> Task<std::string> {
        CommandAnswer answer = co_await fn(ctx, call);
        co_return answer.ok() ? answer.value() : "error: " + answer.error();
    };
    return run_blocking(rt.executor(), text(*table.find(name), ctx, CommandCall{name, json::Value()}));
}

TEST(CommandTable, ANameAddedTwiceStopsTheProcessNamingIt) {
    // The death test runs its block in a child process, so this process goes on and can match the
    // message.
    EXPECT_DEATH(
        {
            CommandTable table;
            table.add("get_config", answering("first"));
            table.add("get_config", answering("second"));
        },
        "the command get_config is added twice");
}

TEST(CommandTable, TheTestOnlyReplaceWrapsANameAlreadyAddedAndNoOther) {
    CommandTable table;
    table.add("get_config", answering("first"));
    table.add("lock_wallet", answering("lock"));
    table.replace_for_test("get_config", answering("held"));
    EXPECT_EQ(answer_of(table, "get_config"), "held");
    EXPECT_EQ(answer_of(table, "lock_wallet"), "lock");
    // Replacing adds no second entry for the name.
    EXPECT_EQ(table.names(), (std::vector<std::string_view>{"get_config", "lock_wallet"}));
    EXPECT_DEATH(table.replace_for_test("unknown", answering("x")), "the command unknown is replaced before");
}

}  // namespace
}  // namespace quindarex
