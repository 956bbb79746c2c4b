/*
 * Builds client messages and queues them, each named call wrapping its arguments in one message
 * type and passing it to send(), the single place where a closed queue becomes an error.
 */
#include "sdk/stream/stream_sender.hpp"

#include "sdk/stream/stream_client_error.hpp"

namespace quindarex_sdk::stream {

namespace client = quindarex::stream_protocol::client;

quindarex::Result<void> StreamSender::send(ClientMessage msg) const {
    // An unbounded queue is never full: the only refusal is a closed one.
    if (tx_.try_send(std::move(msg)) != quindarex::SendStatus::Sent)
        return StreamClientError::send_queue_closed().error();
    // Success means the message was queued, not that it has gone out or been answered.
    return quindarex::ok();
}

quindarex::Result<void> StreamSender::update_wallets(std::vector<std::string> wallet_pubkeys) const {
    return send(client::UpdateWallets{std::move(wallet_pubkeys)});
}

quindarex::Result<void> StreamSender::update_watch_wallets(std::vector<WatchWalletEntryMsg> entries) const {
    return send(client::UpdateWatchWallets{std::move(entries)});
}

quindarex::Result<void> StreamSender::update_position_strategy(std::uint64_t position_id,
                                                               StrategyConfigMsg strategy) const {
    return send(client::UpdatePositionStrategy{position_id, std::move(strategy)});
}

// Names the position by id and leaves the second field empty; the session's own exit requests do
// the reverse, giving the token account and no id.
quindarex::Result<void> StreamSender::request_exit_signal_by_id(std::uint64_t position_id,
                                                                std::optional<std::uint16_t> slippage_bps) const {
    return send(client::RequestExitSignal{position_id, std::nullopt, slippage_bps});
}

}  // namespace quindarex_sdk::stream
