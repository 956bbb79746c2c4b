/*
 * Turns the dispatcher's callback into a blocking call: the callback fulfils a promise, and the
 * caller waits on its future.
 */
#include "tests/support/dispatch_call.hpp"

#include <gtest/gtest.h>

#include <future>

#include "core/json/parse.hpp"

namespace quindarex::test {

CommandAnswer dispatch_and_wait(Dispatcher& dispatcher, const std::string& name, const std::string& args_json) {
    auto args = json::parse(args_json);
    EXPECT_TRUE(args.ok()) << args_json;
    // The callback refers to this local, so it must stay alive until get() has the answer.
    std::promise<CommandAnswer> p;
    auto f = p.get_future();
    EXPECT_TRUE(dispatcher.dispatch(CommandCall{name, std::move(args).value()},
                                    [&p](CommandAnswer a) { p.set_value(std::move(a)); }));
    return f.get();
}

}  // namespace quindarex::test
