/*
 * Keeps tray icons and an application menu in memory and plays the user's choices on them. Adding
 * or installing stores a handler; choose() copies it under the mutex and calls it unlocked, so the
 * handler may itself add or remove icons or install another menu.
 */
#include "desktop/headless/headless_tray.hpp"

#include <thread>

namespace quindarex::platform {

bool HeadlessTray::has_icon(std::string_view id) {
    std::lock_guard lk(m_);
    return icons_.find(id) != icons_.end();
}

Result<void> HeadlessTray::add_icon(const TrayIconSpec& spec, MenuHandler on_item) {
    std::chrono::milliseconds delay;
    {
        std::lock_guard lk(m_);
        // A scripted failure returns before the delay and the count, so builds() counts only icons
        // that were stored.
        if (build_error_) return err(*build_error_);
        delay = build_delay_;
    }
    // Sleeps without the lock, so has_icon() and other builds can run meanwhile and find the icon
    // still absent.
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    Icon icon{spec.id, std::vector<std::uint8_t>(spec.png.begin(), spec.png.end()), spec.template_image, spec.menu,
              std::move(on_item)};
    std::lock_guard lk(m_);
    // An existing id is replaced yet still counts as a build: adding one id twice gives
    // icon_count() 1 and builds() 2.
    icons_[spec.id] = std::move(icon);
    ++builds_;
    return ok();
}

bool HeadlessTray::remove_icon(std::string_view id) {
    std::lock_guard lk(m_);
    auto it = icons_.find(id);
    if (it == icons_.end()) return false;
    icons_.erase(it);
    return true;
}

void HeadlessTray::set_build_error(std::optional<std::string> text) {
    std::lock_guard lk(m_);
    build_error_ = std::move(text);
}

void HeadlessTray::set_build_delay(std::chrono::milliseconds d) {
    std::lock_guard lk(m_);
    build_delay_ = d;
}

bool HeadlessTray::choose(std::string_view icon_id, std::string_view item_id) {
    MenuHandler h;
    {
        std::lock_guard lk(m_);
        auto it = icons_.find(icon_id);
        if (it == icons_.end()) return false;
        h = it->second.on_item;
    }
    // The item id is passed on as given, not looked up in the menu; an icon with an empty handler
    // still answers true.
    if (h) h(item_id);
    return true;
}

std::optional<HeadlessTray::Icon> HeadlessTray::icon(std::string_view id) const {
    std::lock_guard lk(m_);
    auto it = icons_.find(id);
    if (it == icons_.end()) return std::nullopt;
    return it->second;
}

std::size_t HeadlessTray::icon_count() const {
    std::lock_guard lk(m_);
    return icons_.size();
}

int HeadlessTray::builds() const {
    std::lock_guard lk(m_);
    return builds_;
}

Result<void> HeadlessAppMenu::install(const std::vector<AppSubmenu>& menu, MenuHandler on_item) {
    std::lock_guard lk(m_);
    // A refused install leaves the earlier menu, handler and count as they were.
    if (install_error_) return err(*install_error_);
    menu_ = menu;
    on_item_ = std::move(on_item);
    ++installs_;
    return ok();
}

void HeadlessAppMenu::set_install_error(std::optional<std::string> text) {
    std::lock_guard lk(m_);
    install_error_ = std::move(text);
}

bool HeadlessAppMenu::choose(std::string_view item_id) {
    MenuHandler h;
    {
        std::lock_guard lk(m_);
        // Asks the count, not the menu's contents, so an installed empty menu still answers true.
        if (installs_ == 0) return false;
        h = on_item_;
    }
    if (h) h(item_id);
    return true;
}

std::vector<AppSubmenu> HeadlessAppMenu::menu() const {
    std::lock_guard lk(m_);
    return menu_;
}

int HeadlessAppMenu::installs() const {
    std::lock_guard lk(m_);
    return installs_;
}

}  // namespace quindarex::platform
