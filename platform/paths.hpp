#pragma once

#include <filesystem>
#include <optional>

namespace quindarex::platform {

// The user's home folder: $HOME when set and not empty, else the password database's entry.
std::optional<std::filesystem::path> home_dir();
// Per-user application data: $XDG_DATA_HOME, else ~/.local/share (Linux); ~/Library/Application Support (macOS).
std::optional<std::filesystem::path> app_support_dir();
// The folder of the running executable.
std::optional<std::filesystem::path> exe_dir();

}  // namespace quindarex::platform
