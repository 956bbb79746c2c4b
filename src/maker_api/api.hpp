#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "state/app_state.hpp"

namespace quindarex {

// QUINDAREX_API_BASE when set (read on every call, used verbatim), else the built-in base URL.
std::string api_base();
// The API key from the settings, or "API key not configured".
Task<Result<std::string>> get_api_key(SharedState& state);
using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// GET {api_base}{path}?{query} with the x-api-key header; the body of a success status.
// A non-success answer is logged to the error log with source "api" (the path alone, never base or query).
Task<Result<std::string>> api_get_text(const std::string& api_key, std::string_view path, const QueryPairs& query);
// The same GET, its answer parsed as any JSON value, held for its content (keys sorted, see by_content).
Task<Result<json::Value>> api_get(const std::string& api_key, std::string_view path, const QueryPairs& query = {});

// A success body that is not the caller's record; the reader's own words would mean nothing to the user.
inline constexpr std::string_view kUndecodableBody = "Failed to parse response: error decoding response body";

// The body read strictly as T (duplicate members, wrong types and numbers out of range refuse it).
template <class T>
Result<T> read_api_record(std::string_view body) {
    auto parsed = json::parse(body);
    if (!parsed.ok()) return err(std::string(kUndecodableBody));
    auto rec = json::read<T>(parsed.value());
    if (!rec.ok()) return err(std::string(kUndecodableBody));
    return std::move(rec).value();
}

// The same GET, its answer read as the record T.
template <class T>
Task<Result<T>> api_get(const std::string& api_key, std::string_view path, const QueryPairs& query) {
    QX_CO_TRY(std::string body, co_await api_get_text(api_key, path, query));
    co_return read_api_record<T>(body);
}

// The same GET, its answer as a parsed tree in its exact form (member order and duplicates kept), for
// replies that are read more than one way; a body that is not JSON fails with kUndecodableBody.
Task<Result<json::Value>> api_get_value(const std::string& api_key, std::string_view path,
                                        const QueryPairs& query = {});
inline Error api_decode_error() { return err(std::string(kUndecodableBody)); }
// The error detail of a maker-API body: "error", else "message", else its first 200 characters, else "(no details)".
std::string extract_api_error(std::string_view body);

}  // namespace quindarex
