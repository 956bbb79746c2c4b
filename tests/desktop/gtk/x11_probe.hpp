#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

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
    // Whether the keyboard focus is on the window or inside it.
    bool has_focus(Window w);
    // Takes the keyboard focus from every window, as a switch to another application does.
    void focus_nothing();

private:
    std::optional<Window> search(Window w, const std::string& name);
    Display* display_ = nullptr;
};

}  // namespace quindarex::test
