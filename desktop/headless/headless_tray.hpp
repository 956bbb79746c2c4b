#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>

#include "platform/tray.hpp"

namespace quindarex::platform {

// A tray without a panel: it keeps its icons by identifier and lets tests choose menu items.
class HeadlessTray : public Tray {
public:
    struct Icon {
        std::string id;
        std::vector<std::uint8_t> png;
        bool template_image = false;
        std::vector<MenuItem> menu;
        MenuHandler on_item;
    };

    bool has_icon(std::string_view id) override;
    Result<void> add_icon(const TrayIconSpec& spec, MenuHandler on_item) override;
    bool remove_icon(std::string_view id) override;

    // Scripting: the next builds fail with this text; each build takes this long (to widen races).
    void set_build_error(std::optional<std::string> text);
    void set_build_delay(std::chrono::milliseconds d);

    // The user chooses an item of the icon's menu; false when there is no such icon.
    bool choose(std::string_view icon_id, std::string_view item_id);
    std::optional<Icon> icon(std::string_view id) const;
    std::size_t icon_count() const;
    // How many icons were built in all.
    int builds() const;

private:
    mutable std::mutex m_;
    std::map<std::string, Icon, std::less<>> icons_;
    std::optional<std::string> build_error_;
    std::chrono::milliseconds build_delay_{0};
    int builds_ = 0;
};

// An application menu without a menu bar: it keeps what was installed and lets tests choose items.
class HeadlessAppMenu : public AppMenu {
public:
    Result<void> install(const std::vector<AppSubmenu>& menu, MenuHandler on_item) override;

    void set_install_error(std::optional<std::string> text);
    // The user chooses an item; false when no menu is installed.
    bool choose(std::string_view item_id);
    std::vector<AppSubmenu> menu() const;
    int installs() const;

private:
    mutable std::mutex m_;
    std::vector<AppSubmenu> menu_;
    MenuHandler on_item_;
    std::optional<std::string> install_error_;
    int installs_ = 0;
};

}  // namespace quindarex::platform
