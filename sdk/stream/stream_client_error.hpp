#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quindarex_sdk::stream {

// The stream client's failures. Operations answer them as quindarex::Error whose text is the display form,
// which callers embed in their own messages.
struct StreamClientError {
    enum class Kind { WebSocket, Json, InvalidApiKeyHeader, SendQueueClosed, Protocol };

    Kind kind;
    std::string detail;

    static StreamClientError websocket(std::string detail) { return {Kind::WebSocket, std::move(detail)}; }
    static StreamClientError json(std::string detail) { return {Kind::Json, std::move(detail)}; }
    static StreamClientError invalid_api_key_header() { return {Kind::InvalidApiKeyHeader, {}}; }
    static StreamClientError send_queue_closed() { return {Kind::SendQueueClosed, {}}; }
    static StreamClientError protocol(std::string detail) { return {Kind::Protocol, std::move(detail)}; }

    // "websocket error: {}", "json error: {}", "invalid api-key header: failed to parse header value",
    // "send queue is closed", "protocol error: {}".
    std::string display() const;
    quindarex::Error error() const { return quindarex::err(display()); }
};

}  // namespace quindarex_sdk::stream
