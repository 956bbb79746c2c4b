#pragma once

// The stream wire messages in both directions.
#include "stream_protocol/client_message.hpp"
#include "stream_protocol/market_context.hpp"
#include "stream_protocol/server_message.hpp"
