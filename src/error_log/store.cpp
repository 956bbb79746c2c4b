/*
 * Keeps the log's list in memory and mirrors it to a file, with each public operation holding the
 * asynchronous lock from start to end. The file's history is merged in at most once, before the
 * first operation that needs it, and each append then rewrites the whole file from the list.
 */
#include "error_log/store.hpp"

#include "core/fs/atomic_write.hpp"
#include "core/fs/read_file.hpp"

namespace quindarex::error_log {

namespace {

void keep_newest(std::vector<ErrorEntry>& list) {
    if (list.size() > kMaxEntries) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
}

}  // namespace

void ErrorLogStore::merge_file_locked() {
    if (merged_) return;
    // Set before reading, so a missing or malformed file counts as no history and is not tried
    // again.
    merged_ = true;
    if (!path_) return;
    auto text = read_file(path_());
    if (!text.ok()) return;
    auto loaded = entries_from_json(*text);
    if (!loaded.ok()) return;
    std::vector<ErrorEntry> merged = std::move(loaded).value();
    merged.insert(merged.end(), std::make_move_iterator(list_.begin()), std::make_move_iterator(list_.end()));
    list_ = std::move(merged);
    keep_newest(list_);
}

void ErrorLogStore::write_locked(std::string_view text) {
    // Callers check path_ first, as calling an empty function throws.
    auto path = path_();
    // Through a temporary file and a rename, so a crash mid-write never leaves half a log.
    (void)write_file_atomically(path.parent_path(), path.filename().string() + ".tmp", path.filename().string(), text,
                                "", "");
}

Task<void> ErrorLogStore::append(ErrorEntry entry) {
    auto guard = co_await mutex_.lock();
    merge_file_locked();
    list_.push_back(std::move(entry));
    keep_newest(list_);
    if (path_) write_locked(entries_to_json(list_, true));
}

Task<void> ErrorLogStore::load() {
    auto guard = co_await mutex_.lock();
    merge_file_locked();
}

Task<void> ErrorLogStore::clear() {
    auto guard = co_await mutex_.lock();
    // Marks the file as merged without reading it, or a later operation would bring the old
    // entries back.
    merged_ = true;
    list_.clear();
    if (path_) write_locked("[]");
}

Task<std::vector<ErrorEntry>> ErrorLogStore::snapshot() {
    auto guard = co_await mutex_.lock();
    merge_file_locked();
    co_return list_;
}

ErrorLogStore& log_store() {
    // Allocated once and never destroyed, so tasks still running at process exit can use it.
    static ErrorLogStore* const store = new ErrorLogStore([] { return log_path(); });
    return *store;
}

}  // namespace quindarex::error_log
