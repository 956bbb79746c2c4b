#pragma once

#include <string_view>

#include "core/result.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex_sdk::stream {

// The whole text as one server message; anything else, trailing characters included, is a json error.
quindarex::Result<quindarex::stream_protocol::ServerMessage> parse_server_message(std::string_view text);

}  // namespace quindarex_sdk::stream
