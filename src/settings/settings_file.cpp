#include "settings/settings_file.hpp"

#include "core/fs/atomic_write.hpp"
#include "core/fs/private_dir.hpp"
#include "core/fs/read_file.hpp"
#include "core/json/parse.hpp"
#include "core/log/log.hpp"
#include "platform/paths.hpp"
#include "state/app_config_json.hpp"

namespace quindarex {

namespace fs = std::filesystem;

fs::path config_dir() {
    auto home = platform::home_dir();
    if (!home) return fs::path(".quindarex-app");
    return *home / ".quindarex-app";
}

AppConfig load_config_from_disk() {
    const fs::path path = config_dir() / "config.json";
    auto text = read_file(path);
    if (!text.ok()) {
        std::error_code ec;
        if (fs::exists(path, ec)) {
            log::event(log::Level::warn, "settings_replaced_by_defaults", {{"reason", "the file cannot be read"}});
        }
        return AppConfig::default_config();
    }
    auto c = config_from_text(*text);  // invalid UTF-8 fails inside the reader
    if (!c.ok()) {
        // The user's settings are set aside without a word otherwise; the fault names the member, never a value,
        // as the file holds the API key.
        auto fault = config_fault(*text).value_or(ConfigFault{"", "does not read as the settings"});
        log::event(log::Level::warn, "settings_replaced_by_defaults",
                   {{"member", fault.member}, {"reason", fault.problem}});
        return AppConfig::default_config();
    }
    return std::move(c).value();
}

Result<void> save_config_to_disk(const AppConfig& config) {
    fs::path dir = config_dir();
    std::error_code ec = create_private_dir(dir);
    if (ec) return err("Failed to create config dir: " + ec.message());
    return write_file_atomically(dir, "config.json.tmp", "config.json", config_to_file_text(config),
                                 "Write error: ", "Rename error: ");
}

bool read_bool_from_disk(std::string_view key, bool fallback) {
    auto text = read_file(config_dir() / "config.json");
    if (!text.ok()) return fallback;
    auto v = json::parse(*text);
    if (!v.ok() || !v->is_object()) return fallback;
    // The last occurrence wins here, as a plain JSON reader would keep it.
    const json::Value* found = nullptr;
    for (const auto& [k, m] : v->members()) {
        if (k == key) found = &m;
    }
    if (!found || !found->is_bool()) return fallback;
    return found->as_bool();
}

}  // namespace quindarex
