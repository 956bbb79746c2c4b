/*
 * Runs the error log store against a file in a temporary home and compares what it holds in memory
 * with what is on disk. The cases cover the limit of 500 entries, appends that come before the
 * start-up load, unusable files, the exact text written, clearing, and a log without a file. A
 * restart is played by making a second store over the same path. Store calls are coroutines, so
 * each one is run to its end on the fixture's runtime before the test looks at the result.
 */
#include "error_log/store.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/json/parse.hpp"
#include "core/runtime/runtime.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
using error_log::ErrorEntry;
using error_log::ErrorLogStore;

using test::read_file;
using test::write_file;

// The timestamp and the message carry the same number, so either shows which entries were kept:
// numbered(3) gives m0, m1 and m2.
std::vector<ErrorEntry> numbered(std::size_t n, std::size_t from = 0) {
    std::vector<ErrorEntry> out;
    for (std::size_t i = from; i < from + n; ++i) out.push_back({i, "tx", "m" + std::to_string(i), std::nullopt});
    return out;
}

// A log of its own over a file in a fresh home, as a fresh process would have it.
class ErrorLogFile : public ::testing::Test {
protected:
    fs::path path() const { return home_.path() / "log" / "error-log.json"; }
    // Makes the folder but neither writes nor loads the file; a test that wants the file's entries
    // calls load() itself.
    std::unique_ptr<ErrorLogStore> fresh() {
        fs::create_directories(path().parent_path());
        return std::make_unique<ErrorLogStore>([p = path()] { return p; });
    }
    std::vector<ErrorEntry> entries(ErrorLogStore& s) { return run_blocking(rt_.executor(), s.snapshot()); }
    // Unreadable text is reported here and then counts as no entries, so the caller goes on
    // without touching the value of a failed result.
    std::vector<ErrorEntry> on_disk() {
        auto r = error_log::entries_from_json(read_file(path()));
        EXPECT_TRUE(r.ok()) << r.error();
        return r.ok() ? r.value() : std::vector<ErrorEntry>{};
    }

    // The home is declared before the runtime, so the runtime is gone before the folder's owner
    // is.
    test::TempHome home_;
    Runtime rt_{2};
};

TEST_F(ErrorLogFile, KeepsTheNewest500InMemoryAndOnDisk) {
    write_file(path(), error_log::entries_to_json(numbered(500), true));
    auto s = fresh();
    run_blocking(rt_.executor(), s->load());
    // The file is already full, so this entry makes 501 and pushes out m0, leaving m1 as the
    // oldest.
    run_blocking(rt_.executor(), s->append({777, "api", "newest", std::nullopt}));
    auto mem = entries(*s);
    ASSERT_EQ(mem.size(), 500u);
    EXPECT_EQ(mem.front().message, "m1");
    EXPECT_EQ(mem.back().message, "newest");
    auto disk = on_disk();
    ASSERT_EQ(disk.size(), 500u);
    EXPECT_EQ(disk.front().message, "m1");
}

TEST_F(ErrorLogFile, LoadsTheLast500OfALongerFileWithoutRewritingIt) {
    std::string text = error_log::entries_to_json(numbered(700), true);
    write_file(path(), text);
    auto s = fresh();
    run_blocking(rt_.executor(), s->load());
    auto mem = entries(*s);
    ASSERT_EQ(mem.size(), 500u);
    // Of the timestamps 0 to 699 the last 500 start at 700 - 500 = 200.
    EXPECT_EQ(mem.front().timestamp, 200u);
    EXPECT_EQ(mem.back().timestamp, 699u);
    // Comparing the bytes shows that a load alone does not write, even when it drops entries from
    // memory.
    EXPECT_EQ(read_file(path()), text);
}

TEST_F(ErrorLogFile, EntriesAppendedBeforeTheLoadFollowTheLoadedOnes) {
    write_file(path(), error_log::entries_to_json(numbered(3), true));
    auto s = fresh();
    // Appends race the start-up load; neither the file's history nor the new entries may be lost.
    auto task = [](ErrorLogStore& s) -> Task<void> {
        auto ex = co_await asio::this_coro::executor;
        // The spawned appends hold references to this counter and to the store, so the wait at the
        // end keeps the frame alive until both have finished. It is atomic because their
        // completion may be counted on another thread.
        std::atomic<int> done{0};
        ErrorEntry e1{100, "stream", "early 1", std::nullopt};
        ErrorEntry e2{101, "stream", "early 2", std::nullopt};
        asio::co_spawn(ex, s.append(std::move(e1)), [&done](std::exception_ptr) { ++done; });
        asio::co_spawn(ex, s.append(std::move(e2)), [&done](std::exception_ptr) { ++done; });
        co_await s.load();
        // Named, not braced inside the co_await: GCC 12 miscompiles aggregate temporaries there.
        ErrorEntry after{102, "api", "after", std::nullopt};
        co_await s.append(std::move(after));
        while (done < 2) co_await sleep_for(std::chrono::milliseconds(1));
    };
    run_blocking(rt_.executor(), task(*s));
    auto mem = entries(*s);
    std::vector<std::string> messages;
    for (const auto& e : mem) messages.push_back(e.message);
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 3),
              (std::vector<std::string>{"m0", "m1", "m2"}));
    // The test does not fix the order among the three additions, so they are sorted before
    // comparing; only their place after the loaded entries is checked.
    std::vector<std::string> added(messages.begin() + 3, messages.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<std::string>{"after", "early 1", "early 2"}));
    EXPECT_EQ(on_disk().size(), 6u);

    // A later start-up load changes nothing.
    run_blocking(rt_.executor(), s->load());
    EXPECT_EQ(entries(*s).size(), 6u);
}

TEST_F(ErrorLogFile, MergesAtMost500WhenEntriesCameBeforeTheLoad) {
    write_file(path(), error_log::entries_to_json(numbered(499), true));
    auto s = fresh();
    run_blocking(rt_.executor(), s->append({1000, "api", "early a", std::nullopt}));
    run_blocking(rt_.executor(), s->append({1001, "api", "early b", std::nullopt}));
    run_blocking(rt_.executor(), s->load());
    auto mem = entries(*s);
    ASSERT_EQ(mem.size(), 500u);
    // 499 loaded and 2 early entries make 501, so the oldest loaded one, m0, gives way and both
    // early ones stay.
    EXPECT_EQ(mem.front().message, "m1");
    EXPECT_EQ(mem.back().message, "early b");
}

TEST_F(ErrorLogFile, UnusableFilesLeaveTheLogEmptyUntilTheNextAddition) {
    // In turn: an empty file, text that is not JSON, an object in place of the array, an entry
    // without a message, and an entry with a duplicate member.
    for (const std::string& bad : {std::string(), std::string("not json"), std::string(R"({"a":1})"),
                                   std::string(R"([{"timestamp":1,"source":"a"}])"),
                                   std::string(R"([{"timestamp":1,"source":"a","message":"b","message":"c"}])")}) {
        SCOPED_TRACE(bad);
        write_file(path(), bad);
        auto s = fresh();
        run_blocking(rt_.executor(), s->load());
        EXPECT_TRUE(entries(*s).empty());
        // The bad file is left as it was by the load; only the next append replaces it, with that
        // one entry.
        EXPECT_EQ(read_file(path()), bad);
        run_blocking(rt_.executor(), s->append({5, "api", "m", std::nullopt}));
        EXPECT_EQ(on_disk().size(), 1u);
    }
    // A missing file, too, must load as an empty log.
    fs::remove(path());
    auto s = fresh();
    run_blocking(rt_.executor(), s->load());
    EXPECT_TRUE(entries(*s).empty());
}

TEST_F(ErrorLogFile, WritesPrettyEntriesAndReadsAnyMemberOrder) {
    auto s = fresh();
    run_blocking(rt_.executor(), s->append({5, "api", "m", std::nullopt}));
    run_blocking(rt_.executor(), s->append({6, "tx", "n", std::string("E1")}));
    // Pins the layout to the byte: the order of the members, the indent of two, no newline at the
    // end, and no code member for an entry without one.
    EXPECT_EQ(
        read_file(path()),
        "[\n  {\n    \"timestamp\": 5,\n    \"source\": \"api\",\n    \"message\": \"m\"\n  },\n"
        "  {\n    \"timestamp\": 6,\n    \"source\": \"tx\",\n    \"message\": \"n\",\n    \"code\": \"E1\"\n  }\n]");

    // A null code reads as no code, and the unknown member "extra" is passed over.
    auto read = error_log::entries_from_json(
        R"([{"code":null,"message":"x","extra":[1],"source":"ui","timestamp":9},{"message":"y","source":"s","timestamp":1,"code":"C"}])");
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].timestamp, 9u);
    EXPECT_EQ((*read)[0].source, "ui");
    EXPECT_FALSE((*read)[0].code.has_value());
    EXPECT_EQ((*read)[1].code, std::optional<std::string>("C"));
}

TEST_F(ErrorLogFile, ClearedLogStaysEmptyAfterARestart) {
    auto s = fresh();
    run_blocking(rt_.executor(), s->append({5, "api", "m", std::nullopt}));
    run_blocking(rt_.executor(), s->clear());
    // Clearing leaves an empty array in the file, so the restarted log has something valid to
    // load.
    EXPECT_EQ(read_file(path()), "[]");
    auto restarted = fresh();
    run_blocking(rt_.executor(), restarted->load());
    EXPECT_TRUE(entries(*restarted).empty());
}

TEST_F(ErrorLogFile, ALogWithoutAFileKeepsTheNewest500ScrubbedAndWritesNothing) {
    ErrorLogStore memory;
    // 600 numbered entries and the one below make 601, so the oldest 101, m0 to m100, fall out and
    // m101 is first.
    for (const auto& e : numbered(600)) run_blocking(rt_.executor(), memory.append(e));
    run_blocking(rt_.executor(), error_log::append(memory, "api", "failed: password=hunter2"));
    auto kept = entries(memory);
    ASSERT_EQ(kept.size(), 500u);
    EXPECT_EQ(kept.front().message, "m101");
    EXPECT_EQ(kept.back().message.find("hunter2"), std::string::npos) << kept.back().message;
    // Calling fresh() also creates the log folder, which is_empty needs below, since it throws for
    // a path that does not exist.
    EXPECT_TRUE(entries(*fresh()).empty());
    run_blocking(rt_.executor(), memory.clear());
    EXPECT_TRUE(entries(memory).empty());
    EXPECT_TRUE(fs::is_empty(path().parent_path()));
    EXPECT_FALSE(fs::exists(error_log::log_path()));
}

}  // namespace
}  // namespace quindarex
