/*
 * Keeps the activity log as one JSON array in activity.json under the configuration folder. Saving
 * replaces the whole file with the newest entries, and loading returns the whole array, or an
 * empty one when there is no file. Both take the same mutex before they touch the disk, so within
 * this process a load never overlaps a save.
 */
#include "commands/activity/activity_log.hpp"

#include "core/encoding/utf8.hpp"
#include "core/fs/atomic_write.hpp"
#include "core/fs/private_dir.hpp"
#include "core/fs/read_file.hpp"
#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "core/runtime/async_mutex.hpp"
#include "settings/settings_file.hpp"

namespace quindarex::activity {

namespace fs = std::filesystem;

namespace {

// Allocated once and never deleted, so a task still running during program exit cannot meet a
// destroyed mutex.
AsyncMutex& file_mutex() {
    static AsyncMutex* const m = new AsyncMutex();
    return *m;
}

// Where the first value starts, as the JSON reader counts lines and columns.
std::string position_of_first_value(std::string_view text) {
    std::uint32_t line = 1, column = 0;
    for (char c : text) {
        if (c == '\n') {
            ++line;
            column = 0;
            continue;
        }
        ++column;
        if (c != ' ' && c != '\t' && c != '\r') break;
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace

Task<Result<void>> save_activity_log(std::vector<json::Value> entries) {
    auto guard = co_await file_mutex().lock();
    fs::path dir = config_dir();
    std::error_code ec = create_private_dir(dir);
    if (ec) co_return err("Create dir: " + ec.message());
    // The oldest entries are at the front, so the excess is cut there; with three entries too
    // many, the first three go. The check also keeps the iterator arithmetic from reaching before
    // begin().
    if (entries.size() > kMaxRecords) {
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kMaxRecords));
    }
    std::string text;
    try {
        for (auto& entry : entries) entry = json::by_content(std::move(entry));
        text = json::write(entries);
    } catch (const std::exception& e) {
        co_return err(std::string("Serialize: ") + e.what());
    }
    // Both names lie in the same folder, so the rename stays within one file system.
    co_return write_file_atomically(dir, "activity.json.tmp", "activity.json", text, "Write: ", "Rename: ");
}

Task<Result<json::Value>> load_activity_log() {
    auto guard = co_await file_mutex().lock();
    fs::path path = config_dir() / "activity.json";
    std::error_code ec;
    auto st = fs::status(path, ec);
    // A file whose status cannot be read is treated like a missing one: an empty log, not an
    // error.
    if (ec || !fs::exists(st)) co_return json::Value::array();
    auto read = read_file(path);
    if (!read.ok()) co_return err("Read activity log: " + read.error());
    std::string text = std::move(read).value();
    if (!is_valid_utf8(text)) co_return err("Read activity log: stream did not contain valid UTF-8");
    auto parsed = json::parse(text);
    if (!parsed.ok()) co_return err("Parse activity log: " + parsed.error());
    // The text may be valid JSON of another kind, such as an object; that is refused, so callers
    // can rely on getting an array.
    if (!parsed->is_array()) {
        co_return err("Parse activity log: invalid type: " + json::describe(*parsed) + ", expected a sequence" +
                      position_of_first_value(text));
    }
    co_return json::by_content(std::move(parsed).value());
}

}  // namespace quindarex::activity
