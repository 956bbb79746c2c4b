#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace quindarex::platform {

// A menu's handler receives the identifier of the chosen item, on the main thread.
using MenuHandler = std::function<void(std::string_view item_id)>;

// One entry of the tray's menu: a plain item, or a separator when `id` is empty.
struct MenuItem {
    std::string id;
    std::string text;
    bool separator() const { return id.empty(); }
};

struct TrayIconSpec {
    std::string id;
    // PNG bytes; a template image is drawn in the panel's own colours.
    std::span<const std::uint8_t> png;
    bool template_image = true;
    std::vector<MenuItem> menu;
};

// The tray icons of the application, looked up by identifier.
class Tray {
public:
    virtual ~Tray() = default;
    virtual bool has_icon(std::string_view id) = 0;
    // Builds a new icon with a new menu; an icon of the same identifier is replaced.
    virtual Result<void> add_icon(const TrayIconSpec& spec, MenuHandler on_item) = 0;
    // Removes and releases the icon; false when none had that identifier.
    virtual bool remove_icon(std::string_view id) = 0;

    // Held across a look-up and the build that follows it, so that two callers never build two icons.
    std::mutex& build_mutex() { return build_mutex_; }

private:
    std::mutex build_mutex_;
};

// An item of the application menu: one of the platform's predefined items, or a plain item of this application.
struct AppMenuItem {
    enum class Kind {
        Custom,
        Separator,
        About,
        Services,
        Hide,
        HideOthers,
        ShowAll,
        Quit,
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        SelectAll,
        Fullscreen,
        Minimize,
        CloseWindow,
    };
    Kind kind = Kind::Custom;
    // Custom: the identifier and text. About: the application name and version.
    std::string id;
    std::string text;
    std::string about_name;
    std::string about_version;
};

struct AppSubmenu {
    std::string title;
    std::vector<AppMenuItem> items;
};

// The application menu, installed once; plain items report their identifier to the handler.
class AppMenu {
public:
    virtual ~AppMenu() = default;
    virtual Result<void> install(const std::vector<AppSubmenu>& menu, MenuHandler on_item) = 0;
};

}  // namespace quindarex::platform
