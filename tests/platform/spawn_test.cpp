/*
 * Runs spawn_reporting against small shell scripts placed first on PATH and checks what it reports
 * for a clean exit, a failure, a signal, a failed start and a program that keeps running. The
 * scripts write their arguments to a file, which shows what really reached the program.
 */
#include "platform/spawn.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Fake openers on a PATH of their own: each notes its arguments, one per line, then does what its case says.
class SpawnReporting : public ::testing::Test {
protected:
    void opener(const std::string& name, const std::string& then) {
        const fs::path p = bin_ / name;
        // The redirection truncates the file, so it holds the arguments of the latest run only.
        // They are written before the case's own command, which may end the script.
        test::write_file(
            p, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args_.string() + "'\n" + then + "\n");
        fs::permissions(p, fs::perms::owner_all);
    }

    Result<void> run(const std::vector<std::string>& argv, std::chrono::milliseconds patience = 10s) {
        std::promise<Result<void>> outcome;
        auto got = outcome.get_future();
        platform::spawn_reporting(argv, patience, [&outcome](Result<void> r) { outcome.set_value(std::move(r)); });
        // The outcome arrives through a callback. Waiting 30 s, well past the default patience of
        // 10 s, turns a callback that never comes into a failed test instead of a hang.
        if (got.wait_for(30s) != std::future_status::ready) return err("no outcome");
        return got.get();
    }

    // Order matters: the later members are built from the earlier ones. The system directories
    // stay on PATH, after bin_, so that the scripts can still find sleep.
    test::TempHome home_;
    fs::path bin_ = home_.path() / "bin";
    fs::path args_ = home_.path() / "args.txt";
    test::ScopedEnv path_{"PATH", bin_.string() + ":/usr/bin:/bin"};
};

TEST_F(SpawnReporting, ReportsTheOpenersExitStatusAndPassesTheUrlAsItsOneArgument) {
    // A shell would split this at the space and run the parts in $( ) and backquotes. Arriving as
    // one unchanged line shows that it was passed on as a plain argument.
    const std::string url = "https://example.com/a b?x=1&y=$(touch pwned);`id` 'q'";
    struct Case {
        const char* name;
        const char* then;
        const char* error;  // empty: success
    } cases[] = {
        {"opens", "exit 0", ""},
        {"refuses", "exit 3", "refuses failed with exit status 3"},
        {"crashes", "kill -9 $$", "crashes was ended by signal 9"},
    };
    for (const auto& c : cases) {
        opener(c.name, c.then);
        // Without this, the file left by the previous case could satisfy the check below.
        fs::remove(args_);
        auto r = run({c.name, url});
        if (*c.error == 0) {
            EXPECT_TRUE(r.ok()) << c.name << ": " << r.error();
        } else {
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(r.error(), c.error);
        }
        EXPECT_EQ(test::read_file(args_), url + "\n") << c.name;
    }
    // The places where the embedded touch would most likely have left its file.
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_FALSE(fs::exists(bin_ / "pwned"));
}

TEST_F(SpawnReporting, AnOpenerThatCannotStartFailsAtOnceAndOneStillRunningCountsAsOpened) {
    auto missing = run({"no-such-opener", "https://example.com"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "no-such-opener could not be started: No such file or directory");

    // Written without the permission step that opener adds, so the file is found but cannot be
    // executed.
    test::write_file(bin_ / "not-executable", "#!/bin/sh\nexit 0\n");
    auto refused = run({"not-executable", "https://example.com"});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().rfind("not-executable could not be started: ", 0), 0u) << refused.error();

    // The browser it became runs on; the outcome comes once the patience is over.
    opener("stays", "sleep 5");
    const auto start = std::chrono::steady_clock::now();
    auto r = run({"stays", "https://example.com"}, 300ms);
    EXPECT_TRUE(r.ok()) << r.error();
    // The script sleeps for 5 s, so returning in under 4 s proves that the call did not wait for
    // it to exit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

}  // namespace
}  // namespace quindarex
