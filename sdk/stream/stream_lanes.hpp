#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/runtime/asio.hpp"
#include "core/runtime/queue.hpp"
#include "sdk/stream/stream_sender.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex_sdk::stream {

// How many messages the router dropped because their bounded lane was full.
struct LaneDrops {
    std::atomic<std::uint64_t> pnl{0};
    std::atomic<std::uint64_t> market{0};
};

// Where a receiver may take a message inside the router's send instead of through the lanes (see
// StreamLanes::offer_directly). Shared by the router and the lanes; the lanes empty it when they go.
struct DirectTake {
    using Taker = std::function<bool(quindarex::stream_protocol::ServerMessage&)>;
    std::mutex m;
    Taker taker;
};

// A connection's messages split by the lane router: pnl_update on the bounded low lane, trade ticks and
// liquidity snapshots on the bounded market lane, everything else (opens, closes, exit signals, ...) on the
// unbounded priority lane, which is never dropped from. One token per queued message tells next() that
// something waits, so it can wait on all lanes at once and still serve the priority lane first.
class StreamLanes {
public:
    using Message = quindarex::stream_protocol::ServerMessage;

    StreamLanes(StreamSender sender, quindarex::QueueReceiver<Message> priority, quindarex::QueueReceiver<Message> low,
                quindarex::QueueReceiver<Message> market, quindarex::QueueReceiver<char> ready,
                std::shared_ptr<const LaneDrops> drops, std::shared_ptr<DirectTake> direct)
        : sender_(std::move(sender)),
          priority_(std::move(priority)),
          low_(std::move(low)),
          market_(std::move(market)),
          ready_(std::move(ready)),
          drops_(std::move(drops)),
          direct_(std::move(direct)) {}
    StreamLanes(StreamLanes&&) noexcept = default;
    // Not assigned over: the lanes it would replace must first take their taker back.
    StreamLanes& operator=(StreamLanes&&) = delete;
    ~StreamLanes();

    const StreamSender& sender() const { return sender_; }
    // The priority lane's first message when it has one, else the low lane's, else the market lane's; none once
    // the router has ended and every lane is drained.
    quindarex::Task<std::optional<Message>> next();
    // next() in two steps: wait() answers once a message waits (false once the router has ended and every lane
    // is drained), and take() then hands over the message next() would have given, chosen at that moment.
    quindarex::Task<bool> wait();
    // wait() as the token itself (none once the router has ended and every lane is drained): the caller's wait,
    // without a coroutine frame of its own, for a caller that waits once per message. By default an operation to
    // co_await; any completion token, a plain handler included, takes it.
    template <class Token = decltype(boost::asio::deferred)>
    auto wait_token(Token token = boost::asio::deferred) {
        return ready_.recv(std::move(token));
    }
    std::optional<Message> take();
    // While the lanes' wait is armed (so every lane is empty: each token's message has been taken), the router
    // first offers each message it brings to `taker`, inside its send. A message the taker takes (it answers
    // true) goes through no lane and gives no token, and the wait stays armed; one it declines, left as it was,
    // takes its lane as usual. For a receiver that handles its most frequent message on the spot whenever it is
    // free: the message it takes is the one the armed wait would have brought it next. `taker` must not wait.
    // Replaces any taker given before; none is offered anything once these lanes are gone.
    void offer_directly(DirectTake::Taker taker);
    // How many messages wait in the lanes together.
    std::size_t waiting() const { return ready_.pending(); }
    const LaneDrops& drops() const { return *drops_; }

private:
    StreamSender sender_;
    quindarex::QueueReceiver<Message> priority_;
    quindarex::QueueReceiver<Message> low_;
    quindarex::QueueReceiver<Message> market_;
    quindarex::QueueReceiver<char> ready_;
    std::shared_ptr<const LaneDrops> drops_;
    std::shared_ptr<DirectTake> direct_;
};

// The sending ends of the lanes, as the router holds them.
struct LaneSenders {
    quindarex::QueueSender<quindarex::stream_protocol::ServerMessage> priority;
    quindarex::QueueSender<quindarex::stream_protocol::ServerMessage> low;
    quindarex::QueueSender<quindarex::stream_protocol::ServerMessage> market;
    quindarex::QueueSender<char> ready;
    std::shared_ptr<LaneDrops> drops;
    std::shared_ptr<DirectTake> direct;
};

// Routes each message it is given into its lane: the inbound queue's consumer (QueueReceiver::forward_to), so a
// message reaches its lane inside the send that brought it. The lane senders are dropped with the last copy of
// the router, once the inbound queue has ended.
std::function<void(quindarex::stream_protocol::ServerMessage&&)> lane_router(LaneSenders lanes);

// Lanes over fresh queues, the two bounded ones of `capacity` (at least 1) each: the router's ends and the
// reader's.
std::pair<LaneSenders, StreamLanes> make_lanes(StreamSender sender, std::size_t capacity);

}  // namespace quindarex_sdk::stream
