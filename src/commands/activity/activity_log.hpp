#pragma once

#include <vector>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"

namespace quindarex::activity {

// The interface's own records, kept opaque and for their content (keys sorted, a repeated key by its last value,
// see by_content); the file holds the newest 500.
inline constexpr std::size_t kMaxRecords = 500;

// Writes the last 500 records to "activity.json" through "activity.json.tmp" and a rename. Saves never
// overlap: each waits for the one before it, so the list saved last is the one that stays.
Task<Result<void>> save_activity_log(std::vector<json::Value> entries);
// The records of "activity.json", all of them; none when the file does not exist.
Task<Result<json::Value>> load_activity_log();

}  // namespace quindarex::activity
