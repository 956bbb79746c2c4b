/*
 * Reads rectangles of the X root window into packed RGB pictures, and waits for or locates a
 * marker colour in them. Each read goes through one shared connection: the rectangle is clipped to
 * the root window, fetched as an XImage and copied into a Capture, so nothing of Xlib's outlives
 * the call. capture_marked polls with these reads and judges each by count_near; find_near then
 * gives a position inside a picture. Failures come back as an empty optional.
 */
#include "tests/desktop/gtk/screen_capture.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <thread>

namespace quindarex::test {

namespace {

// One connection for every picture of the test program: opening one per picture costs more than the picture.
Display* display() {
    // Opened on the first call only: a failed open leaves null for the rest of the run, and the
    // callers test for it.
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

// The channel of a pixel that a mask of the visual selects, as 0 to 255.
int channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no set bit for the loop below to stop at.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // The mask moved down to bit 0 is also the channel's largest value. For the mask 0x7e0 the
    // shift is 5 and the maximum 63, so a field of 31 becomes 31 * 255 / 63 = 125.
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

int Capture::count_near(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const {
    int found = 0;
    // x1 and y1 are exclusive, and an empty or inverted rectangle counts 0.
    for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
            found += near_colour(at(x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return found;
}

bool Capture::save(const std::filesystem::path& png) const {
    std::filesystem::create_directories(png.parent_path());
    // The pixbuf borrows the vector's bytes: with no destroy function given, the unref below
    // leaves them alone. Rows are packed, so the stride is exactly three bytes per pixel.
    GdkPixbuf* pb = gdk_pixbuf_new_from_data(rgb_.data(), GDK_COLORSPACE_RGB, FALSE, 8, width_, height_, width_ * 3,
                                             nullptr, nullptr);
    if (!pb) return false;
    // The lightest compression: the pictures are read back at once, and looked at later, never sent anywhere.
    const bool ok = gdk_pixbuf_save(pb, png.c_str(), "png", nullptr, "compression", "1", nullptr);
    g_object_unref(pb);
    return ok;
}

std::optional<Capture> capture_screen(int x, int y, int width, int height) {
    Display* d = display();
    if (!d) return std::nullopt;
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, root, &a)) return std::nullopt;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The far edge is computed from the x and y asked for, not the clipped ones: x = -10 with
    // width 100 leaves columns 0 to 89, so w is 90. XGetImage fails on a rectangle that reaches
    // off the screen, hence the clipping first.
    const int w = std::min(x + width, a.width) - x0, h = std::min(y + height, a.height) - y0;
    if (w <= 0 || h <= 0) return std::nullopt;
    XImage* image = XGetImage(d, root, x0, y0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Capture out(w, h);
    // With these masks and the low byte first, a pixel lies in memory as blue, green, red and an
    // unused byte, which can be copied without a call per pixel.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff && image->byte_order == LSBFirst;
    for (int row = 0; row < h; ++row) {
        std::uint8_t* to = out.row(row);
        if (direct) {
            // Rows are found by bytes_per_line, since X may pad them.
            const auto* from = reinterpret_cast<const std::uint8_t*>(image->data + row * image->bytes_per_line);
            for (int col = 0; col < w; ++col, from += 4, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
            continue;
        }
        for (int col = 0; col < w; ++col, to += 3) {
            // XGetPixel deals with other depths and byte orders; the masks then pick out the
            // channels.
            const unsigned long p = XGetPixel(image, col, row);
            to[0] = static_cast<std::uint8_t>(channel(p, image->red_mask));
            to[1] = static_cast<std::uint8_t>(channel(p, image->green_mask));
            to[2] = static_cast<std::uint8_t>(channel(p, image->blue_mask));
        }
    }
    // Frees the pixel data along with the XImage; the picture has its own copy by now.
    XDestroyImage(image);
    return out;
}

std::optional<Capture> capture_marked(const Area& area, const Area& watch, Rgb mark, int pixels,
                                      std::chrono::milliseconds timeout) {
    constexpr int kTolerance = 8;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (int attempt = 0;; ++attempt) {
        // Reading the whole area costs the X server, which paints the page too, far more than the marker's corner.
        auto corner = attempt % 16 == 15 ? std::nullopt : capture_screen(watch.x, watch.y, watch.width, watch.height);
        const bool same =
            watch.x == area.x && watch.y == area.y && watch.width == area.width && watch.height == area.height;
        // No corner means either the sixteenth attempt of a round (15, 31 and so on) or a failed
        // read; both go straight to the whole area.
        if (!corner || corner->count_near(0, 0, corner->width(), corner->height(), mark, kTolerance) > 0) {
            // When both rectangles are equal the corner already is the whole picture and is moved,
            // not read twice. Otherwise this is a later read than the corner's, so the marker is
            // counted afresh in the picture that is returned.
            auto whole = same && corner ? std::move(corner) : capture_screen(area.x, area.y, area.width, area.height);
            if (whole && whole->count_near(0, 0, whole->width(), whole->height(), mark, kTolerance) >= pixels) {
                return whole;
            }
        }
        // Checked after the attempt, so even a zero timeout gets one look at the screen.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Reading a large rectangle takes the X server and this process a while: it is not asked for back to back.
        const bool large = watch.width * watch.height > 64 * 1024;
        std::this_thread::sleep_for(std::chrono::milliseconds(large ? 40 : 5));
    }
}

std::optional<std::pair<int, int>> find_near(const Capture& picture, Rgb mark, int tolerance) {
    // Row by row from the top: the answer is the leftmost match of the highest row that has one.
    // For a clipped picture, the offset is from the clipped corner.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (near_colour(picture.at(x, y), mark, tolerance)) return std::pair{x, y};
        }
    }
    return std::nullopt;
}

std::optional<Area> screen_area() {
    Display* d = display();
    if (!d) return std::nullopt;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, DefaultRootWindow(d), &a)) return std::nullopt;
    return Area{0, 0, a.width, a.height};
}

std::optional<Capture> capture_screen() {
    const auto whole = screen_area();
    if (!whole) return std::nullopt;
    return capture_screen(whole->x, whole->y, whole->width, whole->height);
}

}  // namespace quindarex::test
