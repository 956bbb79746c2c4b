#include "tests/desktop/gtk/screen_pixels.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

#include "tests/desktop/gtk/app_process.hpp"

namespace quindarex::test {

namespace {

// One screenshot read once, for several counts over it.
class Picture {
public:
    explicit Picture(const std::filesystem::path& png) : pb_(gdk_pixbuf_new_from_file(png.c_str(), nullptr)) {}
    ~Picture() {
        if (pb_) g_object_unref(pb_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // How many pixels inside the rectangle the predicate accepts; -1 when the picture could not be read.
    int count(int x0, int y0, int x1, int y1, bool (*accept)(Rgb)) const;

private:
    GdkPixbuf* pb_;
};

int Picture::count(int x0, int y0, int x1, int y1, bool (*accept)(Rgb)) const {
    GdkPixbuf* pb = pb_;
    if (!pb) return -1;
    int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar* px = gdk_pixbuf_read_pixels(pb);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, gdk_pixbuf_get_width(pb));
    y1 = std::min(y1, gdk_pixbuf_get_height(pb));
    int found = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const guchar* p = px + y * stride + x * n;
            found += accept(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
        }
    }
    return found;
}

}  // namespace

int count_pixels(const std::filesystem::path& png, int x0, int y0, int x1, int y1, bool (*accept)(Rgb)) {
    return Picture(png).count(x0, y0, x1, y1, accept);
}

bool is_dark(Rgb p) { return p.r < 0x60 && p.g < 0x60 && p.b < 0x60; }
bool is_light(Rgb p) { return p.r > 0xe0 && p.g > 0xe0 && p.b > 0xe0; }
bool is_logo_green(Rgb p) { return p.g > 0xa0 && p.r < 0x80 && p.b < 0xa0; }
bool is_error_red(Rgb p) { return p.r > 0xd0 && p.g > 0x80 && p.g < 0xc0 && p.b > 0x80 && p.b < 0xc0; }
bool is_dot_purple(Rgb p) { return p.b > p.r && p.r > p.g && p.b - p.g > 40; }

bool screenshot(const std::filesystem::path& png) {
    std::filesystem::create_directories(png.parent_path());
    return run_program({"import", "-window", "root", png.string()}) == 0;
}

std::ostream& operator<<(std::ostream& os, const FirstStep& f) {
    return os << f.dark << " dark of " << f.area << " pixels, " << f.light << " light and " << f.logo
              << " logo pixels in the card";
}

FirstStep first_step(const std::filesystem::path& png, int width, int height) {
    const Picture pic(png);
    FirstStep f;
    f.area = width * (height - 60);
    f.dark = pic.count(0, 60, width, height, is_dark);
    const int cx0 = width / 2 - 220, cx1 = width / 2 + 220, cy0 = height / 2 - 200, cy1 = height / 2 + 200;
    f.light = pic.count(cx0, cy0, cx1, cy1, is_light);
    f.logo = pic.count(cx0, cy0, cx1, cy1, is_logo_green);
    return f;
}

std::ostream& operator<<(std::ostream& os, const LoadingScreen& l) {
    return os << l.light << " light of " << l.area << " pixels, " << l.letters << " letter, " << l.logo << " logo and "
              << l.dots << " dot pixels at the centre";
}

LoadingScreen loading_screen(const std::filesystem::path& png, int width, int height) {
    const Picture pic(png);
    LoadingScreen l;
    l.area = width * (height - 60);
    l.light = pic.count(0, 60, width, height, is_light);
    const int cx0 = width / 2 - 120, cx1 = width / 2 + 120, cy0 = height / 2 - 80, cy1 = height / 2 + 80;
    l.letters = pic.count(cx0, cy0, cx1, cy1, is_dark);
    l.logo = pic.count(cx0, cy0, cx1, cy1, is_logo_green);
    l.dots = pic.count(cx0, cy0, cx1, cy1, is_dot_purple);
    return l;
}

}  // namespace quindarex::test
