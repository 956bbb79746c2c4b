#include "desktop/gtk/gtk_tray.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>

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
    platform::TrayIconSpec spec;
    spec.id = std::string(tray::kTrayId);
    spec.png = tray::tray_icon_png();
    spec.menu = tray::tray_menu_items();
    std::vector<std::string> chosen;
    ASSERT_TRUE(tray.add_icon(spec, [&](std::string_view id) { chosen.emplace_back(id); }).ok());
    EXPECT_TRUE(tray.has_icon("quindarex-tray"));
    ASSERT_TRUE(tray.add_icon(spec, [](std::string_view) {}).ok());
    EXPECT_TRUE(tray.has_icon("quindarex-tray"));

    fs::path icon = home.path() / "quindarex" / "icons" / "quindarex-tray.png";
    ASSERT_TRUE(fs::exists(icon));
    EXPECT_EQ(fs::file_size(icon), spec.png.size());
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
