/*
 * Hands the text to the protocol decoder and rewraps a decoding failure as this client's json
 * error, keeping the decoder's error inside.
 */
#include "sdk/stream/parse_server_message.hpp"

#include "sdk/stream/stream_client_error.hpp"

namespace quindarex_sdk::stream {

quindarex::Result<quindarex::stream_protocol::ServerMessage> parse_server_message(std::string_view text) {
    auto decoded = quindarex::stream_protocol::decode_server_message(text);
    if (!decoded.ok()) return StreamClientError::json(decoded.error()).error();
    return std::move(decoded).value();
}

}  // namespace quindarex_sdk::stream
