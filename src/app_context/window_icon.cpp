#include <algorithm>
#include <cmath>

#include "app_context/app_context.hpp"

namespace quindarex {

namespace {

// Distance from point p to the segment a-b.
double segment_distance(double px, double py, double ax, double ay, double bx, double by, double& along) {
    double dx = bx - ax, dy = by - ay;
    double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    along = t;
    double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

}  // namespace

// The mark of the application drawn at 32 x 32: a dark rounded square with a green zigzag that rises from the
// lower left to the upper right and fades to white at its upper end.
WindowIcon default_window_icon() {
    constexpr int n = WindowIcon::kSize;
    constexpr double radius = 7.0;
    // The zigzag's corners, lower left to upper right.
    constexpr double pts[][2] = {{6, 24}, {12, 17}, {16, 20}, {21, 12}, {24, 14}, {27, 7}};
    constexpr int segments = 5;
    WindowIcon icon;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            double cx = x + 0.5, cy = y + 0.5;
            double ex = std::max({radius - cx, cx - (n - radius), 0.0});
            double ey = std::max({radius - cy, cy - (n - radius), 0.0});
            double outside = std::sqrt(ex * ex + ey * ey) - radius;
            double coverage = std::clamp(0.5 - outside, 0.0, 1.0);
            // Near-black greys, a touch lighter at the top.
            double grey = 18.0 + 14.0 * (1.0 - cy / n);
            double r = grey, g = grey, b = grey + 2.0;
            double best = 1e9, where = 0.0;
            for (int s = 0; s < segments; ++s) {
                double along = 0.0;
                double d = segment_distance(cx, cy, pts[s][0], pts[s][1], pts[s + 1][0], pts[s + 1][1], along);
                if (d < best) {
                    best = d;
                    where = (s + along) / segments;
                }
            }
            double line = std::clamp(1.9 - best, 0.0, 1.0);
            if (line > 0.0) {
                // Green along the line, whitening over its last third.
                double white = std::clamp((where - 0.66) / 0.34, 0.0, 1.0);
                double lr = 34 + (255 - 34) * white, lg = 211 + (255 - 211) * white, lb = 102 + (255 - 102) * white;
                r = r + (lr - r) * line;
                g = g + (lg - g) * line;
                b = b + (lb - b) * line;
            }
            std::size_t i = (static_cast<std::size_t>(y) * n + x) * 4;
            icon.rgba[i] = static_cast<std::uint8_t>(std::lround(r));
            icon.rgba[i + 1] = static_cast<std::uint8_t>(std::lround(g));
            icon.rgba[i + 2] = static_cast<std::uint8_t>(std::lround(b));
            icon.rgba[i + 3] = static_cast<std::uint8_t>(std::lround(255.0 * coverage));
        }
    }
    return icon;
}

}  // namespace quindarex
