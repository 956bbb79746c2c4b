#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Registers the unlocked wallets, connects the stream, starts its session task and stores its handle.
// Answers null once the first connection has been confirmed, else the failure's text.
Task<CommandAnswer> connect_stream(CommandContext& ctx, const CommandCall& call);

}  // namespace quindarex
