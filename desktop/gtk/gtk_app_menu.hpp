#pragma once

#include "desktop/gtk/gtk_app.hpp"
#include "platform/tray.hpp"

namespace quindarex::platform::gtk {

// The application menu as the window's menu bar, with the predefined items bound to GTK and web-view actions.
class GtkAppMenu : public AppMenu {
public:
    explicit GtkAppMenu(GtkPlatformApp& app) : app_(app) {}
    ~GtkAppMenu() override;

    Result<void> install(const std::vector<AppSubmenu>& menu, MenuHandler on_item) override;

    // What the menu's actions reach.
    GtkPlatformApp& app() { return app_; }
    void choose(std::string_view id) {
        if (handler_ && *handler_) (*handler_)(id);
    }
    const std::string& about_name() const { return about_name_; }
    const std::string& about_version() const { return about_version_; }

private:
    GtkPlatformApp& app_;
    MenuHandler* handler_ = nullptr;
    std::string about_name_;
    std::string about_version_;
    bool actions_added_ = false;
};

}  // namespace quindarex::platform::gtk
