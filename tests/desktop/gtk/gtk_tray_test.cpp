#include "desktop/gtk/gtk_tray.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "desktop/gtk/main_thread.hpp"
#include "tests/support/temp_home.hpp"
#include "tray/tray.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;

// Without a panel that hosts indicators the tray still builds and removes its icon without failing.
TEST(GtkTray, BuildsReplacesAndRemovesTheIconWithoutAPanel) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no display";
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "GTK cannot open the display";
    desktop::gtk::mark_main_thread();
    test::TempHome home;
    desktop::gtk::GtkTray tray(home.path());
    // The icon is made while the library may still be opening on the tray's own thread.
    tray.open_library_ahead();
    platform::TrayIconSpec spec;
    spec.id = std::string(tray::kTrayId);
    spec.png = tray::tray_icon_png();
    spec.menu = tray::tray_menu_items();

    // An icon file left by another version is replaced; one that already holds the image is left alone.
    fs::path icon = home.path() / "quindarex" / "icons" / "quindarex-tray.png";
    fs::create_directories(icon.parent_path());
    fs::permissions(icon.parent_path(), fs::perms::owner_all);
    std::ofstream(icon, std::ios::binary) << "an older icon";
    auto contents = [&] {
        std::ifstream in(icon, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto inode = [&] {
        struct stat st {};
        return ::stat(icon.c_str(), &st) == 0 ? st.st_ino : 0;
    };

    std::vector<std::string> chosen;
    ASSERT_TRUE(tray.add_icon(spec, [&](std::string_view id) { chosen.emplace_back(id); }).ok());
    EXPECT_TRUE(tray.has_icon("quindarex-tray"));
    EXPECT_EQ(contents(), std::string(spec.png.begin(), spec.png.end()));
    const auto written = inode();
    ASSERT_TRUE(tray.add_icon(spec, [](std::string_view) {}).ok());
    EXPECT_TRUE(tray.has_icon("quindarex-tray"));
    EXPECT_EQ(inode(), written);
    EXPECT_EQ(contents(), std::string(spec.png.begin(), spec.png.end()));
    EXPECT_EQ(fs::status(icon.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    EXPECT_TRUE(tray.remove_icon("quindarex-tray"));
    EXPECT_FALSE(tray.has_icon("quindarex-tray"));
    EXPECT_FALSE(tray.remove_icon("quindarex-tray"));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace quindarex
