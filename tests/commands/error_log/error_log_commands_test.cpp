/*
 * Logs, lists and clears errors through the dispatcher and compares the answers with the file
 * behind them. The log belongs to the process and not to the fixture, so the test clears it before
 * it counts entries.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "core/runtime/runtime.hpp"
#include "error_log/error_log.hpp"
#include "error_log/store.hpp"
#include "framework/dispatcher.hpp"
#include "startup/startup.hpp"
#include "tests/support/dispatch_call.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;

using test::read_file;

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    // The mask keeps the nine permission bits and drops the file type. If stat fails, the zeroed
    // struct gives 0, which matches none of the expected modes.
    return st.st_mode & 0777;
}

// The process's own log, driven through the commands.
class ErrorLogCommands : public ::testing::Test {
protected:
    // The dispatcher is given the address of platform_ and the executor of rt_, so both must stay
    // declared before it: they are then built first and destroyed last.
    ErrorLogCommands()
        : dispatcher_(CommandContext{make_shared_state(AppConfig{}), &platform_, rt_.executor()},
                      build_command_table()) {}

    CommandAnswer call(const std::string& name, const std::string& args_json) {
        return test::dispatch_and_wait(dispatcher_, name, args_json);
    }

    test::TempHome home_;
    Runtime rt_{2};
    PlatformServices platform_;
    Dispatcher dispatcher_;
};

TEST_F(ErrorLogCommands, LogReadAndClearThroughTheOwnerOnlyFile) {
    ASSERT_EQ(call("clear_error_log", "{}").value(), "null");
    ASSERT_EQ(call("log_error", R"({"source":"ui","message":"login failed password=hunter2","code":"E42"})").value(),
              "null");
    ASSERT_EQ(call("log_error", R"({"source":"ui","message":"plain","code":null})").value(), "null");
    auto listed = call("get_error_log", "{}");
    ASSERT_TRUE(listed.ok());
    auto v = nlohmann::json::parse(*listed);
    ASSERT_EQ(v.size(), 2u);
    // The value after "password=" is replaced before the entry is stored, and the text around it
    // is kept.
    EXPECT_EQ(v[0]["message"], "login failed password=[REDACTED]");
    EXPECT_EQ(v[0]["code"], "E42");
    // A null code is left out of the entry, not written as null.
    EXPECT_FALSE(v[1].contains("code"));
    // The bound is in milliseconds; a timestamp in seconds would be about a thousand times too
    // small to pass.
    EXPECT_GT(v[0]["timestamp"].get<std::uint64_t>(), 1'600'000'000'000u);
    // Members in declared order.
    EXPECT_EQ(listed->find("{\"timestamp\":"), 1u);

    fs::path p = error_log::log_path();
    EXPECT_EQ(p, home_.path() / ".local" / "share" / "io.quindarex.app" / "error-log.json");
    EXPECT_EQ(mode_of(p.parent_path()), 0700u);
    EXPECT_EQ(mode_of(p), 0600u);
    auto disk = error_log::entries_from_json(read_file(p));
    ASSERT_TRUE(disk.ok());
    EXPECT_EQ(disk->size(), 2u);

    auto missing = call("log_error", R"({"source":"ui"})");
    EXPECT_FALSE(missing.ok());

    ASSERT_EQ(call("clear_error_log", "{}").value(), "null");
    EXPECT_EQ(call("get_error_log", "{}").value(), "[]");
    // Clearing leaves an empty array in the file and does not delete it.
    EXPECT_EQ(read_file(p), "[]");
}

}  // namespace
}  // namespace quindarex
