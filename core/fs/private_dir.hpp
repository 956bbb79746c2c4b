#pragma once

#include <filesystem>
#include <system_error>

namespace quindarex {

// Makes `dir` a folder only its owner may enter or list (0700): missing parents are created with the
// default mode, the folder itself owner-only; an existing folder loses any group and other rights.
// Answers the operating system's error, or none.
std::error_code create_private_dir(const std::filesystem::path& dir);

}  // namespace quindarex
