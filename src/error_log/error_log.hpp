#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime/asio.hpp"

namespace quindarex::error_log {

class ErrorLogStore;

struct ErrorEntry {
    std::uint64_t timestamp = 0;  // milliseconds since the Unix epoch
    std::string source;
    std::string message;
    std::optional<std::string> code;
};

// Scrubs the message, adds the entry (the newest 500 are kept) and rewrites the file under the log's lock.
// Never fails; a failed write is ignored. Never takes the state lock.
Task<void> append(std::string source, std::string message, std::optional<std::string> code = std::nullopt);
// The same into another log than the process's.
Task<void> append(ErrorLogStore& log, std::string source, std::string message,
                  std::optional<std::string> code = std::nullopt);

// Reads the file once at start-up. Entries appended before it finishes are kept after the loaded ones.
Task<void> load_from_disk();

// "error-log.json" in the application's data folder, which is created (owner-only) when missing.
std::filesystem::path log_path();

// The newest entries kept in memory and on disk.
inline constexpr std::size_t kMaxEntries = 500;

// Values after secret-bearing keywords become "[REDACTED]", base58 runs of 64 to 90 characters "[REDACTED_KEY]".
std::string scrub(std::string_view message);

}  // namespace quindarex::error_log
