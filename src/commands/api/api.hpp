#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "state/app_state.hpp"

namespace quindarex {

// QUINDAREX_API_BASE when set (read on every call, used verbatim), else the built-in base URL.
std::string api_base();
// The API key from the settings, or "API key not configured".
Task<Result<std::string>> get_api_key(SharedState& state);
// GET {api_base}{path}?{query} with the x-api-key header; the answer parsed as JSON.
// A non-success answer is logged to the error log with source "api".
Task<Result<nlohmann::json>> api_get(const std::string& api_key, std::string_view path,
                                     const std::vector<std::pair<std::string, std::string>>& query = {});
// The same request for a reply read into a strict record: the answer in its exact form (duplicates and
// member order kept). A body that is not JSON, like one that does not fit the caller's record, fails with
// api_decode_error().
Task<Result<json::Value>> api_get_value(const std::string& api_key, std::string_view path,
                                        const std::vector<std::pair<std::string, std::string>>& query = {});
// "Failed to parse response: error decoding response body": the parser's own detail is not shown.
Error api_decode_error();
// The error detail of a maker-API body: "error", else "message", else its first 200 characters, else "(no details)".
std::string extract_api_error(std::string_view body);

}  // namespace quindarex
