/*
 * Turns each kind of stream failure into its text, adding the stored detail only for the kinds
 * that carry one.
 */
#include "sdk/stream/stream_client_error.hpp"

namespace quindarex_sdk::stream {

std::string StreamClientError::display() const {
    switch (kind) {
        case Kind::WebSocket:
            return "websocket error: " + detail;
        case Kind::Json:
            return "json error: " + detail;
        case Kind::InvalidApiKeyHeader:
            return "invalid api-key header: failed to parse header value";
        case Kind::SendQueueClosed:
            return "send queue is closed";
        case Kind::Protocol:
            return "protocol error: " + detail;
    }
    // Reached only when kind holds no named enumerator; the bare detail is then shown.
    return detail;
}

}  // namespace quindarex_sdk::stream
