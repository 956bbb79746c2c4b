#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace quindarex {

// Writes `text` to `tmp_name` in `dir` (owner-only, flushed) and renames it to `final_name`.
// Error texts are "{write_prefix}{cause}" and "{rename_prefix}{cause}".
Result<void> write_file_atomically(const std::filesystem::path& dir, std::string_view tmp_name,
                                   std::string_view final_name, std::string_view text, std::string_view write_prefix,
                                   std::string_view rename_prefix);

}  // namespace quindarex
