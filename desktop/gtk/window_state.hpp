#pragma once

#include <filesystem>
#include <optional>

#include "core/result.hpp"

namespace quindarex::desktop::gtk {

// The remembered size and place of a window, in logical pixels.
struct SavedWindow {
    int width = 0;
    int height = 0;
    std::optional<int> x;
    std::optional<int> y;
    bool maximized = false;
};

// The window-state file under the bundle identifier's folder of the user's configuration.
std::filesystem::path window_state_path();
std::optional<SavedWindow> load_window_state(const std::filesystem::path& file, std::string_view label);
// Rewrites the label's record, keeping the others; written beside and renamed over the old file.
Result<void> save_window_state(const std::filesystem::path& file, std::string_view label, const SavedWindow& w);

}  // namespace quindarex::desktop::gtk
