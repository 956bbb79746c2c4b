#pragma once

#include <cstddef>
#include <optional>

#include "core/runtime/asio.hpp"
#include "core/runtime/queue.hpp"
#include "sdk/stream/stream_sender.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex_sdk::stream {

// A connection's messages split by the lane router: pnl_update on the bounded low lane, everything else on the
// unbounded priority lane. One token per queued message tells next() that something waits, so it can wait on
// both lanes at once and still serve the priority lane first.
class StreamLanes {
public:
    using Message = quindarex::stream_protocol::ServerMessage;

    StreamLanes(StreamSender sender, quindarex::QueueReceiver<Message> priority, quindarex::QueueReceiver<Message> low,
                quindarex::QueueReceiver<char> ready)
        : sender_(std::move(sender)), priority_(std::move(priority)), low_(std::move(low)), ready_(std::move(ready)) {}
    StreamLanes(StreamLanes&&) noexcept = default;
    StreamLanes& operator=(StreamLanes&&) noexcept = default;

    const StreamSender& sender() const { return sender_; }
    // The priority lane's first message when it has one, else the low lane's; none once the router has ended
    // and both lanes are drained.
    quindarex::Task<std::optional<Message>> next();
    // How many messages wait in the two lanes together.
    std::size_t waiting() const { return ready_.pending(); }

private:
    StreamSender sender_;
    quindarex::QueueReceiver<Message> priority_;
    quindarex::QueueReceiver<Message> low_;
    quindarex::QueueReceiver<char> ready_;
};

// Routes the inbound queue into the lanes until it ends; then the lane senders are dropped.
quindarex::Task<void> lane_router(quindarex::QueueReceiver<quindarex::stream_protocol::ServerMessage> inbound,
                                  quindarex::QueueSender<quindarex::stream_protocol::ServerMessage> priority,
                                  quindarex::QueueSender<quindarex::stream_protocol::ServerMessage> low,
                                  quindarex::QueueSender<char> ready);

}  // namespace quindarex_sdk::stream
