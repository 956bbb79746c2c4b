/*
 * Saves window records under labels into one JSON file in a temporary home and reads them back.
 * One test covers the file's rights, the temporary file beside it and the merging of labels; the
 * other blocks the temporary name and checks the error text.
 */
#include "desktop/gtk/window_state.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_home.hpp"

namespace quindarex::desktop::gtk {
namespace {

namespace fs = std::filesystem;

// The mask drops the file type bits and leaves the permissions. The zeroed struct makes a failed
// stat answer 0.
unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(WindowStateFile, IsWrittenOwnerOnlyThroughATemporaryFileAndKeepsTheOtherLabels) {
    test::TempHome home;
    const fs::path file = home.path() / "config" / "window-state.json";
    // A temporary file left behind with wide rights is narrowed before the record lands in it.
    test::write_file(fs::path(file.string() + ".tmp"), "stale");
    ::chmod((file.string() + ".tmp").c_str(), 0666);

    ASSERT_TRUE(save_window_state(file, "main", SavedWindow{800, 600, 10, 20, false}).ok());
    // The second save must keep "main" in the file, and its missing position must come back as
    // missing, not as 0.
    ASSERT_TRUE(save_window_state(file, "other", SavedWindow{300, 200, std::nullopt, std::nullopt, true}).ok());

    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    auto main = load_window_state(file, "main");
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->width, 800);
    EXPECT_EQ(main->x, 10);
    auto other = load_window_state(file, "other");
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->maximized);
    EXPECT_FALSE(other->x.has_value());
}

TEST(WindowStateFile, AFolderThatCannotTakeTheFileNamesTheCause) {
    test::TempHome home;
    const fs::path file = home.path() / "window-state.json";
    fs::create_directories(fs::path(file.string() + ".tmp"));  // the temporary name is taken by a folder
    auto saved = save_window_state(file, "main", SavedWindow{800, 600, std::nullopt, std::nullopt, false});
    ASSERT_FALSE(saved.ok());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(saved.error().rfind("Failed to write the window state: ", 0), 0u) << saved.error();
    EXPECT_GT(saved.error().size(), std::string("Failed to write the window state: ").size());
}

}  // namespace
}  // namespace quindarex::desktop::gtk
