#pragma once

#include "sdk/stream/position_info.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex_sdk::stream {

// The session's record of an open position: the position record, holding what its position_opened gave.
using PositionHandle = PositionInfo;

// The handle of a freshly opened position.
PositionHandle handle_from_message(const quindarex::stream_protocol::server::PositionOpened& m);

}  // namespace quindarex_sdk::stream
