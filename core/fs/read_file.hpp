#pragma once

#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace quindarex {

// The whole file, or the operating system's description of why it cannot be read.
Result<std::string> read_file(const std::filesystem::path& path);

}  // namespace quindarex
