#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "state/app_config.hpp"

namespace quindarex {

// ".quindarex-app" in the home folder (relative to the working folder when there is none). Creates nothing.
std::filesystem::path config_dir();
// Any problem gives AppConfig::default_config() and leaves the file alone; a file that is there but does not read
// is named in a warning on the diagnostics log (the member at fault, never a value).
AppConfig load_config_from_disk();
// Through "config.json.tmp" (created for its owner alone) and a rename over "config.json".
Result<void> save_config_to_disk(const AppConfig& config);
// The boolean under `key` of the file's raw JSON object, else `fallback`; the record rules are not applied.
bool read_bool_from_disk(std::string_view key, bool fallback);

}  // namespace quindarex
