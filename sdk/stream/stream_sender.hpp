#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "core/runtime/queue.hpp"
#include "stream_protocol/client_message.hpp"

namespace quindarex_sdk::stream {

using quindarex::stream_protocol::ClientMessage;
using quindarex::stream_protocol::StrategyConfigMsg;
using quindarex::stream_protocol::WatchWalletEntryMsg;

// The sending side of a connection's outgoing queue. Every call queues one message and returns at once;
// it fails only when the connection has ended and the queue is closed ("send queue is closed").
// Releasing the last copy closes the queue.
class StreamSender {
public:
    StreamSender() = default;
    explicit StreamSender(quindarex::QueueSender<ClientMessage> tx) : tx_(std::move(tx)) {}

    quindarex::Result<void> send(ClientMessage msg) const;

    quindarex::Result<void> update_wallets(std::vector<std::string> wallet_pubkeys) const;
    quindarex::Result<void> update_watch_wallets(std::vector<WatchWalletEntryMsg> entries) const;
    quindarex::Result<void> update_position_strategy(std::uint64_t position_id, StrategyConfigMsg strategy) const;
    // Never carries a token account; the slippage only when given.
    quindarex::Result<void> request_exit_signal_by_id(std::uint64_t position_id,
                                                      std::optional<std::uint16_t> slippage_bps) const;

private:
    quindarex::QueueSender<ClientMessage> tx_;
};

}  // namespace quindarex_sdk::stream
