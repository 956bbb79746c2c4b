/*
 * Keeps the size, position and maximized flag of windows in one JSON file, as an object with a
 * record per window label. Loading checks a record before handing it out, and saving rereads the
 * file so that the records of other labels survive.
 */
#include "desktop/gtk/window_state.hpp"

#include <glib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app_context/app_context.hpp"
#include "core/fs/atomic_write.hpp"
#include "desktop/gtk/page_plugins.hpp"

namespace quindarex::desktop::gtk {

namespace fs = std::filesystem;

fs::path window_state_path() {
    return fs::path(g_get_user_config_dir()) / std::string(kBundleIdentifier) / PagePlugins::kWindowStateFile;
}

namespace {

// A missing file, broken JSON (parsed with exceptions off) and a top level that is no object all
// give an empty object, so a damaged file is replaced at the next save.
nlohmann::json read_all(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::json::object();
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

// Values beyond 100000 either way count as absent, which also keeps the narrowing to int exact. A
// fraction such as 800.5 is refused too.
std::optional<int> int_member(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    auto v = it->get<std::int64_t>();
    if (v < -100000 || v > 100000) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

std::optional<SavedWindow> load_window_state(const fs::path& file, std::string_view label) {
    nlohmann::json all = read_all(file);
    auto it = all.find(std::string(label));
    if (it == all.end() || !it->is_object()) return std::nullopt;
    SavedWindow w;
    auto width = int_member(*it, "width");
    auto height = int_member(*it, "height");
    // Without a usable size the whole record is ignored, position included.
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    w.width = *width;
    w.height = *height;
    w.x = int_member(*it, "x");
    w.y = int_member(*it, "y");
    // A position counts only as a pair: x = 40 with no y leaves both empty.
    if (!w.x || !w.y) w.x = w.y = std::nullopt;
    auto m = it->find("maximized");
    w.maximized = m != it->end() && m->is_boolean() && m->get<bool>();
    return w;
}

Result<void> save_window_state(const fs::path& file, std::string_view label, const SavedWindow& w) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return err("Failed to create the window-state folder: " + ec.message());
    nlohmann::json all = read_all(file);
    nlohmann::json rec = {{"width", w.width}, {"height", w.height}, {"maximized", w.maximized}};
    if (w.x && w.y) {
        rec["x"] = *w.x;
        rec["y"] = *w.y;
    }
    all[std::string(label)] = rec;
    // Flushed and owner-only like every other file the app keeps, so a crash never leaves half a record.
    const std::string name = file.filename().string();
    return write_file_atomically(file.parent_path(), name + ".tmp", name, all.dump(),
                                 "Failed to write the window state: ", "Failed to write the window state: ");
}

}  // namespace quindarex::desktop::gtk
