#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/runtime/async_mutex.hpp"
#include "error_log/error_log.hpp"

namespace quindarex::error_log {

// The JSON array of entries, members in declared order, `code` left out when absent.
std::string entries_to_json(const std::vector<ErrorEntry>& entries, bool pretty);
// An array of entries in any member order; `code` may be missing or null; other members are ignored.
Result<std::vector<ErrorEntry>> entries_from_json(std::string_view text);

// The in-memory list and its file, behind the log's own asynchronous lock (never the state lock).
//
// The file is merged in once, by whichever comes first: the start-up load or the first operation on the
// list. Entries appended before that are kept after the file's entries, so neither the persisted history
// nor the new entries are lost when something is logged during start-up.
class ErrorLogStore {
public:
    explicit ErrorLogStore(std::function<std::filesystem::path()> path) : path_(std::move(path)) {}
    // A log without a file, whose list lives in memory alone: nothing is read, nothing is written.
    ErrorLogStore() = default;

    Task<void> append(ErrorEntry entry);
    Task<void> load();
    Task<void> clear();
    Task<std::vector<ErrorEntry>> snapshot();

private:
    void merge_file_locked();
    void write_locked(std::string_view text);

    std::function<std::filesystem::path()> path_;  // empty for a log in memory alone
    AsyncMutex mutex_;
    std::vector<ErrorEntry> list_;
    bool merged_ = false;
};

// The process's log (LOG).
ErrorLogStore& log_store();

}  // namespace quindarex::error_log
