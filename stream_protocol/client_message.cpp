/*
 * Encodes a client message by handing it to the shared tagged encoder.
 */
#include "stream_protocol/client_message.hpp"

#include "stream_protocol/record_codec.hpp"

namespace quindarex::stream_protocol {

std::string encode_client_message(const ClientMessage& msg) { return encode_tagged(msg); }

}  // namespace quindarex::stream_protocol
