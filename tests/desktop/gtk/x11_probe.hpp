#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quindarex::test {

// What a test can see of the X server's windows.
class X11Probe {
public:
    X11Probe();
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    std::optional<Window> find_by_name(const std::string& name);
    XWindowAttributes attributes(Window w);
    bool viewable(Window w) { return attributes(w).map_state == IsViewable; }
    // Asks the window to close, as a window manager's close button does.
    void request_close(Window w);
    // Gives the window a new size, as a user's drag of its border through the window manager does.
    void resize(Window w, unsigned width, unsigned height);
    // The first image of the window's icon (_NET_WM_ICON), as window lists and task switchers read it: its width,
    // height and pixels, each 0xAARRGGBB; nothing when the window has no icon.
    struct Icon {
        long width = 0, height = 0;
        std::vector<std::uint32_t> argb;
    };
    std::optional<Icon> icon(Window w);
    // Whether the keyboard focus is on the window or inside it.
    bool has_focus(Window w);
    // Takes the keyboard focus from every window, as a switch to another application does.
    void focus_nothing();

private:
    std::optional<Window> search(Window w, const std::string& name);
    Display* display_ = nullptr;
};

}  // namespace quindarex::test
