/*
 * Writes server messages through the shared codec and takes their variant names from the
 * `expecting` texts.
 */
#include "stream_protocol/record_codec.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex::stream_protocol {

std::string encode_server_message(const ServerMessage& msg) { return encode_tagged(msg); }

std::string_view variant_name(const ServerMessage& msg) {
    return std::visit(
        [](const auto& m) {
            using T = std::remove_cvref_t<decltype(m)>;
            std::string_view e = WireRecord<T>::expecting;
            // "struct variant ServerMessage::Pong" gives "Pong"; without a colon, npos + 1 wraps
            // to 0 and keeps the whole text.
            return e.substr(e.rfind(':') + 1);
        },
        msg);
}

}  // namespace quindarex::stream_protocol
