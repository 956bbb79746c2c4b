#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "platform/tray.hpp"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace quindarex::desktop::gtk {

// Tray icons through the desktop's indicator service (StatusNotifierItem, or the older tray protocol).
// Callable from any thread; the work happens on the main thread.
class GtkTray : public platform::Tray {
public:
    // Icons are written below `icon_root` (the user's runtime folder when empty), where the panel can read them.
    explicit GtkTray(std::filesystem::path icon_root = {});
    ~GtkTray() override;

    // Opens the indicator library on a thread of its own, so that the first icon finds it open (or waits for the
    // opening under way) instead of loading it on the main thread. Its errors still come from that icon's making.
    void open_library_ahead();

    bool has_icon(std::string_view id) override;
    Result<void> add_icon(const platform::TrayIconSpec& spec, platform::MenuHandler on_item) override;
    bool remove_icon(std::string_view id) override;

private:
    struct Icon {
        AppIndicator* indicator = nullptr;
        GtkWidget* menu = nullptr;
        platform::MenuHandler* handler = nullptr;
    };
    void release(Icon& icon);

    std::filesystem::path icon_dir_;
    std::map<std::string, Icon, std::less<>> icons_;
    std::jthread opening_;
};

}  // namespace quindarex::desktop::gtk
