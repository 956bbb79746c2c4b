#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "tests/desktop/gtk/screen_pixels.hpp"

namespace quindarex::test {

// A rectangle of the screen as the X server holds it, read in this process: a picture is taken at the cost of one
// request, and written out as a PNG only once it is the one wanted.
class Capture {
public:
    Capture(int width, int height)
        : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * height * 3) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const {
        const std::uint8_t* p = rgb_.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
        return Rgb{p[0], p[1], p[2]};
    }
    std::uint8_t* row(int y) { return rgb_.data() + static_cast<std::size_t>(y) * width_ * 3; }
    // How many pixels of the rectangle (clipped to the picture) lie within `tolerance` of `colour` in each channel.
    int count_near(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const;
    // Writes the picture as a PNG, its folders made first; false when it could not be written.
    bool save(const std::filesystem::path& png) const;

private:
    int width_, height_;
    std::vector<std::uint8_t> rgb_;
};

struct Area {
    int x, y, width, height;
};

// The rectangle of the screen (of the display in DISPLAY), clipped to the screen; none when it cannot be read.
std::optional<Capture> capture_screen(int x, int y, int width, int height);
// The whole screen.
std::optional<Capture> capture_screen();
// The whole screen's rectangle, without reading its pixels.
std::optional<Area> screen_area();

// Waits for the screen to show a marker of the page's: at least `pixels` pixels near `mark` in `area`'s picture.
// Until then only the small `watch` rectangle, where the marker is expected, is read each time, with the whole area
// read now and then in case it shows elsewhere; answers the area's first picture that shows the marker (frames are
// painted in order, so it holds everything drawn before it), none when the time runs out.
std::optional<Capture> capture_marked(const Area& area, const Area& watch, Rgb mark, int pixels,
                                      std::chrono::milliseconds timeout);
// Where the first pixel near `mark` lies in the picture, in its own coordinates.
std::optional<std::pair<int, int>> find_near(const Capture& picture, Rgb mark, int tolerance);

}  // namespace quindarex::test
