/*
 * Runs the save_activity_log and load_activity_log commands through a real Dispatcher and compares
 * their answers with the bytes left in activity.json under a temporary home. Tests hand JSON text
 * to call(), which dispatches through start() and blocks on the returned future; tests that need
 * overlap hold the futures themselves. records() builds compact text that serves both as input and
 * as the exact expected file content, so a change in formatting or member order fails these tests
 * as surely as lost data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "core/json/parse.hpp"
#include "core/runtime/runtime.hpp"
#include "framework/dispatcher.hpp"
#include "startup/startup.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;

class ActivityLog : public ::testing::Test {
protected:
    ActivityLog()
        : dispatcher_(CommandContext{make_shared_state(AppConfig{}), &platform_, rt_.executor()},
                      build_command_table()) {}

    // Returns as soon as the command is dispatched, so several calls can be in flight at once. The
    // callback's copy of the shared pointer keeps the promise alive after this function has
    // returned.
    std::future<CommandAnswer> start(const std::string& name, const std::string& args_json) {
        auto args = json::parse(args_json);
        EXPECT_TRUE(args.ok()) << args_json;
        auto p = std::make_shared<std::promise<CommandAnswer>>();
        auto f = p->get_future();
        EXPECT_TRUE(dispatcher_.dispatch(CommandCall{name, std::move(args).value()},
                                         [p](CommandAnswer a) { p->set_value(std::move(a)); }));
        return f;
    }
    CommandAnswer call(const std::string& name, const std::string& args_json) { return start(name, args_json).get(); }

    // Ids run from `from` to from + n - 1 with no spaces: records(2, 5) gives [{"id":5},{"id":6}],
    // and n = 0 gives [].
    static std::string records(std::size_t n, std::size_t from = 0) {
        std::string s = "[";
        for (std::size_t i = from; i < from + n; ++i)
            s += (i > from ? "," : "") + std::string("{\"id\":") + std::to_string(i) + "}";
        return s + "]";
    }
    std::string file_text() const { return home_.read(".quindarex-app/activity.json"); }

    // Declaration order matters: dispatcher_ is built last because it takes the address of
    // platform_ and the executor of rt_. Destruction runs in reverse, so the temporary home
    // outlives the dispatcher and the runtime.
    test::TempHome home_;
    Runtime rt_{4};
    PlatformServices platform_;
    Dispatcher dispatcher_;
};

TEST_F(ActivityLog, KeepsTheLast500InOrder) {
    // Ids 0 to 599 go in and the oldest 100 are dropped, which leaves ids 100 to 599, that is
    // records(500, 100).
    ASSERT_EQ(call("save_activity_log", "{\"entries\":" + records(600) + "}").value(), "null");
    EXPECT_EQ(file_text(), records(500, 100));
    EXPECT_EQ(call("load_activity_log", "{}").value(), records(500, 100));
    EXPECT_FALSE(fs::exists(home_.config_dir() / "activity.json.tmp"));
}

TEST_F(ActivityLog, EmptyAndMissingFilesAnswerAnEmptyList) {
    // No file has been written yet, and that must read as an empty list rather than as an error.
    EXPECT_EQ(call("load_activity_log", "{}").value(), "[]");
    ASSERT_EQ(call("save_activity_log", R"({"entries":[]})").value(), "null");
    EXPECT_EQ(file_text(), "[]");
    EXPECT_EQ(call("load_activity_log", "{}").value(), "[]");
}

TEST_F(ActivityLog, StoresRecordsCompactWithTheirMembersSorted) {
    // Members are sorted at each depth ("a" before "a2", "b" before "y"), while array elements
    // keep their order. Entries that are not objects, here "x" and 3, are stored as they are.
    ASSERT_EQ(call("save_activity_log", R"({"entries":[{"z":1,"a":{"y":[1, 2],"b":"t"},"m":null,"a2":1.5}, "x", 3]})")
                  .value(),
              "null");
    EXPECT_EQ(file_text(), R"([{"a":{"b":"t","y":[1,2]},"a2":1.5,"m":null,"z":1},"x",3])");
}

TEST_F(ActivityLog, LoadsAHandEditedFileWholeAndTheNextSaveCutsIt) {
    home_.write(".quindarex-app/activity.json", records(700));
    auto loaded = call("load_activity_log", "{}");
    ASSERT_TRUE(loaded.ok());
    // The limit of 500 applies on save only, so all 700 records come back here and the save below
    // cuts them.
    EXPECT_EQ(nlohmann::json::parse(*loaded).size(), 700u);
    ASSERT_EQ(call("save_activity_log", "{\"entries\":" + *loaded + "}").value(), "null");
    EXPECT_EQ(nlohmann::json::parse(file_text()).size(), 500u);
}

TEST_F(ActivityLog, ReportsUnreadableFiles) {
    home_.write(".quindarex-app/activity.json", R"({"a":1})");
    auto obj = call("load_activity_log", "{}");
    ASSERT_FALSE(obj.ok());
    EXPECT_EQ(obj.error(), "Parse activity log: invalid type: map, expected a sequence at line 1 column 1");

    home_.write(".quindarex-app/activity.json", "[1,");
    auto cut = call("load_activity_log", "{}");
    ASSERT_FALSE(cut.ok());
    // rfind(prefix, 0) == 0 is a starts-with test. Only the prefix is pinned, which leaves the
    // parser free to word the rest.
    EXPECT_EQ(cut.error().rfind("Parse activity log: ", 0), 0u) << cut.error();

    fs::remove(home_.config_dir() / "activity.json");
    // A folder under the file's name makes the read itself fail, which must carry a different
    // prefix from a parse failure.
    fs::create_directories(home_.config_dir() / "activity.json");
    auto dir = call("load_activity_log", "{}");
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error().rfind("Read activity log: ", 0), 0u) << dir.error();

    // A save cannot replace a folder: the rename fails and the folder stays.
    auto save = call("save_activity_log", R"({"entries":[1]})");
    ASSERT_FALSE(save.ok());
    EXPECT_EQ(save.error().rfind("Rename: ", 0), 0u) << save.error();

    auto not_a_list = call("save_activity_log", R"({"entries":{"a":1}})");
    EXPECT_FALSE(not_a_list.ok());
}

TEST_F(ActivityLog, ASaveThatCannotWriteLeavesThePreviousFile) {
    ASSERT_EQ(call("save_activity_log", R"({"entries":[1,2]})").value(), "null");
    // The temporary name taken by a folder: the write fails before anything is renamed.
    fs::create_directories(home_.config_dir() / "activity.json.tmp");
    auto write = call("save_activity_log", R"({"entries":[3]})");
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error(), "Write: Is a directory");
    EXPECT_EQ(file_text(), "[1,2]");
    fs::remove(home_.config_dir() / "activity.json.tmp");

    // The settings folder's name taken by a file: nothing can be created.
    fs::remove_all(home_.config_dir());
    // With a plain file where the settings folder belongs, the save fails at its first step,
    // before any write or rename.
    home_.write(".quindarex-app", "x");
    auto dir = call("save_activity_log", R"({"entries":[3]})");
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error().rfind("Create dir: ", 0), 0u) << dir.error();
}

TEST_F(ActivityLog, OverlappingSavesNeitherFailNorLetAnOlderListWin) {
    std::vector<std::future<CommandAnswer>> pending;
    // All 24 saves are dispatched before the first answer is awaited, so they can overlap on the
    // four threads of rt_.
    for (int i = 1; i <= 24; ++i) pending.push_back(start("save_activity_log", "{\"entries\":" + records(i) + "}"));
    for (auto& f : pending) EXPECT_EQ(f.get().value(), "null");
    // Every save completed whole: the file is one of the lists, never a mix or a partial write.
    auto stored = nlohmann::json::parse(file_text());
    // Which list ends up stored is not fixed, so the stored size picks the expected text: 17
    // records must equal records(17) byte for byte.
    ASSERT_TRUE(stored.is_array());
    EXPECT_EQ(file_text(), records(stored.size()));

    // Saves made one after the other: the last one stays.
    auto older = start("save_activity_log", "{\"entries\":" + records(300) + "}");
    ASSERT_TRUE(older.get().ok());
    // The later list is much shorter than the first, so leftover bytes of the 300 records would
    // show in the comparison.
    ASSERT_EQ(call("save_activity_log", "{\"entries\":" + records(2) + "}").value(), "null");
    EXPECT_EQ(file_text(), records(2));
}

}  // namespace
}  // namespace quindarex
