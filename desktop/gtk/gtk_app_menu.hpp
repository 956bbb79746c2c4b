#pragma once

#include "assets/embedded_asset_store.hpp"
#include "desktop/gtk/gtk_app.hpp"
#include "platform/tray.hpp"

namespace quindarex::desktop::gtk {

// The application menu as the window's menu bar, with the predefined items bound to GTK and web-view actions.
class GtkAppMenu : public platform::AppMenu {
public:
    // The About dialog's logo is the mark of `store` (none without one).
    explicit GtkAppMenu(GtkPlatformApp& app, const assets::EmbeddedAssetStore* store = nullptr)
        : app_(app), store_(store) {}
    ~GtkAppMenu() override;

    Result<void> install(const std::vector<platform::AppSubmenu>& menu, platform::MenuHandler on_item) override;

    // What the menu's actions reach.
    GtkPlatformApp& app() { return app_; }
    void choose(std::string_view id) {
        if (handler_ && *handler_) (*handler_)(id);
    }
    const std::string& about_name() const { return about_name_; }
    const std::string& about_version() const { return about_version_; }
    // Made at the first About, which most runs never show; nullptr when there is no mark. Main thread only.
    GdkPixbuf* about_logo();

private:
    GtkPlatformApp& app_;
    const assets::EmbeddedAssetStore* store_;
    GdkPixbuf* about_logo_ = nullptr;
    platform::MenuHandler* handler_ = nullptr;
    std::string about_name_;
    std::string about_version_;
    bool actions_added_ = false;
};

}  // namespace quindarex::desktop::gtk
