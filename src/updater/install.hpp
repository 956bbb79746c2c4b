#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "core/result.hpp"

namespace quindarex::updater {

// The installed program folder holds bin/<kProgramName>, a file "version" with the installed version and the mark
// "installed" that only the installer (scripts/install-app) writes. The build folder has a version file too, for
// the installer to copy, but never the mark: that is how a development build tells itself apart.
inline constexpr std::string_view kProgramName = "quindarex-app";
inline constexpr std::string_view kVersionFile = "version";
inline constexpr std::string_view kInstalledMark = "installed";

// The program folder an executable at `executable` (".../bin/quindarex-app") belongs to, when it is an installed
// copy; nothing for a development build.
std::optional<std::filesystem::path> installed_program_dir(const std::filesystem::path& executable);

// The version an installed program folder names, or an error when the folder is not a complete program (an update
// package without the installer's mark would leave a copy that could not update itself again).
Result<std::string> check_program_dir(const std::filesystem::path& dir);

struct InstallSteps {
    // Runs after the new folder is unpacked, checked and flushed, just before the swap: tests stop there.
    std::function<void()> before_swap;
};

// Replaces the program folder by the gzip-compressed tar archive's contents: unpacks it into a sibling folder,
// checks that it is a complete program of `expected_version`, and exchanges the two folders in one rename, so
// that the folder's name always holds one whole program. The old program is removed afterwards. On any failure
// before the exchange the installed folder is left as it was.
Result<void> install_archive(const std::filesystem::path& program_dir, std::span<const std::uint8_t> archive,
                             std::string_view expected_version, const InstallSteps& steps = {});

}  // namespace quindarex::updater
