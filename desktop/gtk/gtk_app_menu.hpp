#pragma once

#include "desktop/gtk/gtk_app.hpp"
#include "platform/tray.hpp"

namespace quindarex::desktop::gtk {

// The application menu as the window's menu bar, with the predefined items bound to GTK and web-view actions.
class GtkAppMenu : public platform::AppMenu {
public:
    explicit GtkAppMenu(GtkPlatformApp& app) : app_(app) {}
    ~GtkAppMenu() override;

    Result<void> install(const std::vector<platform::AppSubmenu>& menu, platform::MenuHandler on_item) override;

    // What the menu's actions reach.
    GtkPlatformApp& app() { return app_; }
    void choose(std::string_view id) {
        if (handler_ && *handler_) (*handler_)(id);
    }
    const std::string& about_name() const { return about_name_; }
    const std::string& about_version() const { return about_version_; }

private:
    GtkPlatformApp& app_;
    platform::MenuHandler* handler_ = nullptr;
    std::string about_name_;
    std::string about_version_;
    bool actions_added_ = false;
};

}  // namespace quindarex::desktop::gtk
