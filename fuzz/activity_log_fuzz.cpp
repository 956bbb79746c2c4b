// Whatever the activity file holds, loading it never harms it, and what loads survives being saved: the
// records loaded are the ones a second reader finds in the text, saving them and loading again gives the same
// records (the newest 500 of them), and a file that does not load stays byte for byte as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/activity/activity_log.hpp"
#include "core/fs/read_file.hpp"
#include "core/json/write.hpp"
#include "fuzz/answer_client.hpp"
#include "fuzz/check.hpp"
#include "fuzz/second_reading.hpp"
#include "settings/settings_file.hpp"

namespace fz = quindarex::fuzz;
namespace activity = quindarex::activity;

namespace {

std::filesystem::path activity_file() { return quindarex::config_dir() / "activity.json"; }

void put_file(std::string_view text) {
    std::filesystem::create_directories(quindarex::config_dir());
    std::ofstream out(activity_file(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string dumped(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The records go to a folder of this run's own.
    static const std::string home =
        (std::filesystem::temp_directory_path() / ("qx-fuzz-activity-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string_view text = fz::as_text(data, size);
    put_file(text);

    auto loaded = quindarex::fuzz::run(activity::load_activity_log());
    if (!loaded.ok()) {
        auto after = quindarex::read_file(activity_file());
        fz::check(after.ok() && after.value() == text, "a file that did not load was changed", loaded.error());
        return 0;
    }
    const nlohmann::json held = quindarex::json::to_nlohmann(*loaded);
    fz::check(loaded->is_array(), "records loaded from a file that holds no list", dumped(held));
    fz::check(held == fz::second_reading(text), "records loaded differ from what the file holds", dumped(held));
    // Held for its content, the list writes as the second library writes it.
    fz::check(quindarex::json::dump(*loaded) == quindarex::json::dump(held), "records loaded are not held for content",
              dumped(held));

    std::vector<quindarex::json::Value> entries = loaded->items();
    auto saved = quindarex::fuzz::run(activity::save_activity_log(entries));
    fz::check(saved.ok(), "the records loaded could not be saved", saved.ok() ? "" : saved.error());
    auto again = quindarex::fuzz::run(activity::load_activity_log());
    fz::check(again.ok(), "a saved file does not load", again.ok() ? "" : again.error());

    const std::size_t kept = std::min(entries.size(), activity::kMaxRecords);
    nlohmann::json newest = nlohmann::json::array();
    for (std::size_t i = entries.size() - kept; i < entries.size(); ++i) {
        newest.push_back(quindarex::json::to_nlohmann(entries[i]));
    }
    const nlohmann::json again_held = quindarex::json::to_nlohmann(*again);
    fz::check(again_held == newest, "saving and loading changed the records", dumped(again_held));
    return 0;
}
