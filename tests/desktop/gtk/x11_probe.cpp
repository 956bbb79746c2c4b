/*
 * Looks at and acts on windows through an X connection of its own, apart from the one the tested
 * program uses. The queries first sync the connection, so requests sent earlier over it have been
 * handled before they read. The actions only send their request, except for the focus change,
 * which also waits for the server.
 */
#include "tests/desktop/gtk/x11_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace quindarex::test {

// When this throws, the destructor does not run, so XCloseDisplay never gets a null display.
X11Probe::X11Probe() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) throw std::runtime_error("cannot open the display");
}

X11Probe::~X11Probe() { XCloseDisplay(display_); }

std::optional<X11Probe::Icon> X11Probe::icon(Window w) {
    XSync(display_, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 4 MiB are read. A missing property still returns
    // Success but brings no data.
    if (XGetWindowProperty(display_, w, XInternAtom(display_, "_NET_WM_ICON", False), 0, 1L << 20, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) != Success ||
        !data) {
        return std::nullopt;
    }
    // Format 32 comes as longs, whatever their size.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    std::optional<Icon> out;
    // A 2 by 2 icon has count 6: two sizes and four pixels, and 4 <= 6 - 2 holds. Testing count >=
    // 2 first keeps the subtraction from wrapping.
    if (format == 32 && count >= 2 && values[0] * values[1] <= count - 2) {
        out = Icon{static_cast<long>(values[0]), static_cast<long>(values[1]), {}};
        for (unsigned long i = 0; i < values[0] * values[1]; ++i) {
            out->argb.push_back(static_cast<std::uint32_t>(values[2 + i]));
        }
    }
    XFree(data);
    return out;
}

// Depth first, the window before its children; the first exact match ends the search.
std::optional<Window> X11Probe::search(Window w, const std::string& name) {
    char* wm_name = nullptr;
    if (XFetchName(display_, w, &wm_name) && wm_name) {
        bool match = name == wm_name;
        XFree(wm_name);
        if (match) return w;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    std::optional<Window> found;
    if (XQueryTree(display_, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = search(children[i], name);
        if (children) XFree(children);
    }
    return found;
}

std::optional<Window> X11Probe::find_by_name(const std::string& name) {
    XSync(display_, False);
    return search(DefaultRootWindow(display_), name);
}

XWindowAttributes X11Probe::attributes(Window w) {
    XSync(display_, False);
    // A zero map_state means IsUnmapped, so viewable() answers false unless the server fills in
    // something else.
    XWindowAttributes a{};
    XGetWindowAttributes(display_, w, &a);
    return a;
}

void X11Probe::request_close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &e);
    XFlush(display_);
}

void X11Probe::resize(Window w, unsigned width, unsigned height) {
    XResizeWindow(display_, w, width, height);
    XFlush(display_);
}

void X11Probe::focus_nothing() {
    XSetInputFocus(display_, None, RevertToNone, CurrentTime);
    XSync(display_, False);
}

bool X11Probe::has_focus(Window w) {
    XSync(display_, False);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // Climbs from the focused window towards the root, since the focus may sit on a child of w.
    // None and PointerRoot are not windows to climb from.
    while (focus && focus != PointerRoot) {
        if (focus == w) return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display_, focus, &root, &parent, &children, &n)) return false;
        if (children) XFree(children);
        // The climb ends at a top-level window, which was already compared; only the root itself
        // is left to match.
        if (parent == root || parent == 0) return parent == w;
        focus = parent;
    }
    return false;
}

}  // namespace quindarex::test
