#pragma once

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <vector>

namespace quindarex::test {

struct Rgb {
    int r, g, b;
};

// Whether the pixel lies within `tolerance` of `colour` in each channel.
inline bool near_colour(Rgb p, Rgb colour, int tolerance) {
    return std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
           std::abs(p.b - colour.b) <= tolerance;
}

// Counts the pixels inside the rectangle of a PNG that the test accepts; -1 when the picture cannot be read.
int count_pixels(const std::filesystem::path& png, int x0, int y0, int x1, int y1, bool (*accept)(Rgb));

bool is_dark(Rgb p);
bool is_light(Rgb p);
// The green rising line of the logo.
bool is_logo_green(Rgb p);
// The light red of an error text on the dark card.
bool is_error_red(Rgb p);
// The purple of the loading screen's waiting dots, at any point of their pulse over the light window.
bool is_dot_purple(Rgb p);

// Takes a picture of the whole screen; false when it could not be written.
bool screenshot(const std::filesystem::path& png);
// Takes a picture of one rectangle of the screen (a window's), as large as the rectangle.
bool screenshot_area(const std::filesystem::path& png, int x, int y, int width, int height);

// The share (0 to 1) of the rectangle's pixels within `tolerance` of `colour` in each channel; -1 when unreadable.
double share_near(const std::filesystem::path& png, int x0, int y0, int x1, int y1, Rgb colour, int tolerance);

// How far the labels of a bar stand out from it: the bar's colour is taken at its right end, where no label is,
// and the pixels whose luminance differs from it by at least `contrast` are counted.
int standing_out(const std::filesystem::path& png, int x0, int y0, int x1, int y1, int contrast);

struct Box {
    int x0, y0, x1, y1;
};
// How many different shapes the character boxes hold: each box's ink (the pixels whose luminance stands out from
// the box's most common colour) on a 4 x 4 grid, with the boxes' grids compared. Missing glyphs all draw the same
// box, so their text has one shape however many characters it has.
int distinct_glyph_shapes(const std::filesystem::path& png, const std::vector<Box>& boxes);

// What a screenshot of the window shows of the onboarding's first step: the dark backdrop over most of the page,
// and in the card at its centre the light heading and button texts and the logo.
struct FirstStep {
    int dark = 0, light = 0, logo = 0, area = 1;
    bool shown() const { return dark * 2 > area && light > 800 && logo > 100; }
};
std::ostream& operator<<(std::ostream& os, const FirstStep& f);
FirstStep first_step(const std::filesystem::path& png, int width, int height);

// What a screenshot of the window shows of the loading screen: the light window over most of the page, and at
// its centre the logo's dark letters and green line above the purple waiting dots.
struct LoadingScreen {
    int light = 0, letters = 0, logo = 0, dots = 0, area = 1;
    bool shown() const { return light * 10 > area * 9 && letters > 300 && logo > 40 && dots > 10; }
};
std::ostream& operator<<(std::ostream& os, const LoadingScreen& l);
LoadingScreen loading_screen(const std::filesystem::path& png, int width, int height);

}  // namespace quindarex::test
