#include "sdk/stream/stream_lanes.hpp"

namespace quindarex_sdk::stream {

namespace sp = quindarex::stream_protocol;

quindarex::Task<std::optional<StreamLanes::Message>> StreamLanes::next() {
    std::optional<char> token = co_await ready_.recv();
    if (!token) co_return std::nullopt;
    std::optional<Message> m = priority_.try_recv();
    if (!m) m = low_.try_recv();
    co_return m;
}

quindarex::Task<void> lane_router(quindarex::QueueReceiver<sp::ServerMessage> inbound,
                                  quindarex::QueueSender<sp::ServerMessage> priority,
                                  quindarex::QueueSender<sp::ServerMessage> low, quindarex::QueueSender<char> ready) {
    while (true) {
        std::optional<sp::ServerMessage> m = co_await inbound.recv();
        if (!m) break;
        // A full low lane or a gone receiver drops the message; only a queued one gets its token.
        bool pnl = std::holds_alternative<sp::server::PnlUpdate>(*m);
        quindarex::SendStatus s = pnl ? low.try_send(std::move(*m)) : priority.try_send(std::move(*m));
        if (s == quindarex::SendStatus::Sent) ready.try_send('m');
    }
}

}  // namespace quindarex_sdk::stream
