/*
 * Judges screenshots by counting pixels of given colours in rectangles of a PNG. Picture decodes
 * the file once and does the counting, and the functions after it turn its counts into shares,
 * contrast, glyph shapes or the summaries of a screen. Taking a picture goes the other way,
 * through capture_screen and Capture::save. A count of -1 stands for an unreadable file, which
 * keeps it apart from a readable one with no match.
 */
#include "tests/desktop/gtk/screen_pixels.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "tests/desktop/gtk/screen_capture.hpp"

namespace quindarex::test {

namespace {

// One screenshot read once, for several counts over it.
class Picture {
public:
    // A failed load leaves pb_ null, with the reason dropped; the methods test for that
    // themselves.
    explicit Picture(const std::filesystem::path& png) : pb_(gdk_pixbuf_new_from_file(png.c_str(), nullptr)) {}
    ~Picture() {
        if (pb_) g_object_unref(pb_);
    }
    // Picture owns one reference to the pixbuf, and a copy would release it twice.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // How many pixels inside the rectangle the predicate accepts; -1 when the picture could not be read.
    int count(int x0, int y0, int x1, int y1, bool (*accept)(Rgb)) const { return count_if(x0, y0, x1, y1, accept); }
    template <class F>
    int count_if(int x0, int y0, int x1, int y1, F accept) const;
    std::optional<Rgb> at(int x, int y) const;

private:
    GdkPixbuf* pb_;
};

std::optional<Rgb> Picture::at(int x, int y) const {
    // A point outside the picture gives no value, where count_if clips its rectangle instead.
    if (!pb_ || x < 0 || y < 0 || x >= gdk_pixbuf_get_width(pb_) || y >= gdk_pixbuf_get_height(pb_)) {
        return std::nullopt;
    }
    // Rows may be padded and pixels may carry a fourth, alpha channel, so both steps come from the
    // pixbuf. The first three bytes are the colour in either case.
    const guchar* p =
        gdk_pixbuf_read_pixels(pb_) + y * gdk_pixbuf_get_rowstride(pb_) + x * gdk_pixbuf_get_n_channels(pb_);
    return Rgb{p[0], p[1], p[2]};
}

// The weights add up to 1000, so the result stays within 0 to 255: white gives 255, pure green
// 149.
int luminance(Rgb p) { return (p.r * 299 + p.g * 587 + p.b * 114) / 1000; }

template <class F>
int Picture::count_if(int x0, int y0, int x1, int y1, F accept) const {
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

bool screenshot_area(const std::filesystem::path& png, int x, int y, int width, int height) {
    auto picture = capture_screen(x, y, width, height);
    return picture && picture->save(png);
}

double share_near(const std::filesystem::path& png, int x0, int y0, int x1, int y1, Rgb colour, int tolerance) {
    const Picture pic(png);
    // The area is that of the rectangle as asked for, not as clipped: if half of it lies outside
    // the picture, the share cannot pass 0.5. The minimum of 1 avoids dividing by zero for an
    // empty rectangle.
    const int area = std::max(1, (x1 - x0) * (y1 - y0));
    const int near = pic.count_if(x0, y0, x1, y1, [&](Rgb p) { return near_colour(p, colour, tolerance); });
    return near < 0 ? -1 : static_cast<double>(near) / area;
}

int standing_out(const std::filesystem::path& png, int x0, int y0, int x1, int y1, int contrast) {
    const Picture pic(png);
    // Three pixels in from the right edge, at mid height. The result is -1 when this point lies
    // outside the picture, as well as when the file is unreadable.
    auto bar = pic.at(x1 - 3, (y0 + y1) / 2);
    if (!bar) return -1;
    const int base = luminance(*bar);
    // The absolute difference lets labels be lighter or darker than the bar.
    return pic.count_if(x0, y0, x1, y1, [&](Rgb p) { return std::abs(luminance(p) - base) >= contrast; });
}

int distinct_glyph_shapes(const std::filesystem::path& png, const std::vector<Box>& boxes) {
    const Picture pic(png);
    std::set<std::uint32_t> shapes;
    for (const Box& b : boxes) {
        const int w = b.x1 - b.x0, h = b.y1 - b.y0;
        // Below four pixels a side, some cells of the grid would be empty.
        if (w < 4 || h < 4) continue;
        std::map<int, int> seen;
        for (int y = b.y0; y < b.y1; ++y) {
            for (int x = b.x0; x < b.x1; ++x) {
                // Luminance is grouped in steps of 8, so slight shading still counts as one
                // background colour.
                if (auto p = pic.at(x, y)) ++seen[luminance(*p) / 8];
            }
        }
        // A box wholly outside the picture adds no shape, so an unreadable file gives 0.
        if (seen.empty()) continue;
        // The fullest group wins, the darker one on a tie. Its lower bound stands for it: white,
        // 255, is in group 31 and comes back as 248, well within the margin of 60 used below.
        const int background =
            std::max_element(seen.begin(), seen.end(), [](auto& a, auto& c) { return a.second < c.second; })->first * 8;
        std::uint32_t shape = 0;
        for (int gy = 0; gy < 4; ++gy) {
            for (int gx = 0; gx < 4; ++gx) {
                // Dividing last makes the cells meet without gaps or overlap: a width of 10 is cut
                // at 0, 2, 5, 7 and 10.
                const int cx0 = b.x0 + w * gx / 4, cx1 = b.x0 + w * (gx + 1) / 4;
                const int cy0 = b.y0 + h * gy / 4, cy1 = b.y0 + h * (gy + 1) / 4;
                const int ink =
                    pic.count_if(cx0, cy0, cx1, cy1, [&](Rgb p) { return std::abs(luminance(p) - background) >= 60; });
                // A cell is set when more than a twelfth of it is ink: of 12 pixels, one is not
                // enough and two are. Each cell has its own bit, so column 1 of row 2 is bit 9.
                if (ink * 12 > (cx1 - cx0) * (cy1 - cy0)) shape |= 1u << (gy * 4 + gx);
            }
        }
        // A box without ink adds the shape 0, which counts as one shape like any other.
        shapes.insert(shape);
    }
    return static_cast<int>(shapes.size());
}

bool is_dark(Rgb p) { return p.r < 0x60 && p.g < 0x60 && p.b < 0x60; }
bool is_light(Rgb p) { return p.r > 0xe0 && p.g > 0xe0 && p.b > 0xe0; }
bool is_logo_green(Rgb p) { return p.g > 0xa0 && p.r < 0x80 && p.b < 0xa0; }
bool is_error_red(Rgb p) { return p.r > 0xd0 && p.g > 0x80 && p.g < 0xc0 && p.b > 0x80 && p.b < 0xc0; }
// Tests the order of the channels and their spread rather than fixed levels, so paler mixes still
// pass: (200, 180, 255) has a spread of 75, while the near grey (230, 225, 240) has 15 and fails.
bool is_dot_purple(Rgb p) { return p.b > p.r && p.r > p.g && p.b - p.g > 40; }

bool screenshot(const std::filesystem::path& png) {
    auto picture = capture_screen();
    return picture && picture->save(png);
}

std::ostream& operator<<(std::ostream& os, const FirstStep& f) {
    return os << f.dark << " dark of " << f.area << " pixels, " << f.light << " light and " << f.logo
              << " logo pixels in the card";
}

FirstStep first_step(const std::filesystem::path& png, int width, int height) {
    const Picture pic(png);
    FirstStep f;
    // The top 60 rows are left out of both the area and the dark count, so the two can be
    // compared. At 1000 x 700 the area is 640000, and shown() needs more than 320000 dark pixels.
    f.area = width * (height - 60);
    f.dark = pic.count(0, 60, width, height, is_dark);
    // A box of 440 x 400 around the centre; in a smaller window the count clips it to the picture.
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
    // A tighter box than the first step's, 240 x 160, for the letters, logo and dots; the light
    // count covers everything below row 60.
    const int cx0 = width / 2 - 120, cx1 = width / 2 + 120, cy0 = height / 2 - 80, cy1 = height / 2 + 80;
    l.letters = pic.count(cx0, cy0, cx1, cy1, is_dark);
    l.logo = pic.count(cx0, cy0, cx1, cy1, is_logo_green);
    l.dots = pic.count(cx0, cy0, cx1, cy1, is_dot_purple);
    return l;
}

}  // namespace quindarex::test
