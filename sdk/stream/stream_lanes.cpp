#include "sdk/stream/stream_lanes.hpp"

#include <algorithm>
#include <string>

#include "core/log/log.hpp"

namespace quindarex_sdk::stream {

namespace sp = quindarex::stream_protocol;

namespace {

enum class Lane { Priority, Low, Market };

Lane lane_of(const sp::ServerMessage& m) {
    if (std::holds_alternative<sp::server::PnlUpdate>(m)) return Lane::Low;
    if (std::holds_alternative<sp::server::TradeTick>(m) || std::holds_alternative<sp::server::LiquiditySnapshot>(m)) {
        return Lane::Market;
    }
    return Lane::Priority;
}

// The first drop of a lane and every thousandth after it leave a trace, so a flood shows without one line each.
void note_drop(std::atomic<std::uint64_t>& counter, const char* lane) {
    const std::uint64_t n = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n == 1 || n % 1000 == 0) {
        quindarex::log::event(quindarex::log::Level::warn, "stream_lane_dropped",
                              {{"lane", lane}, {"dropped", std::to_string(n)}});
    }
}

}  // namespace

quindarex::Task<std::optional<StreamLanes::Message>> StreamLanes::next() {
    // Named: GCC 12 mishandles a co_await inside a condition.
    const bool waiting = co_await wait();
    if (!waiting) co_return std::nullopt;
    co_return take();
}

quindarex::Task<bool> StreamLanes::wait() {
    std::optional<char> token = co_await ready_.recv();
    co_return token.has_value();
}

StreamLanes::~StreamLanes() {
    if (direct_) offer_directly(nullptr);
}

void StreamLanes::offer_directly(DirectTake::Taker taker) {
    {
        std::lock_guard lk(direct_->m);
        std::swap(direct_->taker, taker);
    }
    // The taker given before goes here, outside the lock: what it holds may take other locks as it goes.
}

std::optional<StreamLanes::Message> StreamLanes::take() {
    std::optional<Message> m = priority_.try_recv();
    if (!m) m = low_.try_recv();
    if (!m) m = market_.try_recv();
    return m;
}

std::function<void(sp::ServerMessage&&)> lane_router(LaneSenders lanes) {
    // Shared by the copies std::function may make; the lanes close when the last copy goes.
    auto held = std::make_shared<LaneSenders>(std::move(lanes));
    return [held](sp::ServerMessage&& m) {
        LaneSenders& l = *held;
        // The wait is armed only while every lane is empty, so the taker gets what the wait would bring next.
        if (l.direct && l.ready.receiver_waiting()) {
            std::lock_guard lk(l.direct->m);
            if (l.direct->taker && l.direct->taker(m)) return;
        }
        // A full bounded lane or a gone receiver drops the message; only a queued one gets its token.
        quindarex::SendStatus s = quindarex::SendStatus::Sent;
        switch (lane_of(m)) {
            case Lane::Priority:
                s = l.priority.try_send(std::move(m));
                break;
            case Lane::Low:
                s = l.low.try_send(std::move(m));
                if (s == quindarex::SendStatus::Full) note_drop(l.drops->pnl, "pnl");
                break;
            case Lane::Market:
                s = l.market.try_send(std::move(m));
                if (s == quindarex::SendStatus::Full) note_drop(l.drops->market, "market");
                break;
        }
        if (s == quindarex::SendStatus::Sent) l.ready.try_send('m');
    };
}

std::pair<LaneSenders, StreamLanes> make_lanes(StreamSender sender, std::size_t capacity) {
    capacity = std::max<std::size_t>(1, capacity);
    // The session's wait for the token goes on inside the router's send.
    constexpr auto kHandoff = quindarex::Handoff::in_sender;
    auto priority = quindarex::unbounded_queue<sp::ServerMessage>(kHandoff);
    auto low = quindarex::bounded_queue<sp::ServerMessage>(capacity, kHandoff);
    auto market = quindarex::bounded_queue<sp::ServerMessage>(capacity, kHandoff);
    auto ready = quindarex::unbounded_queue<char>(kHandoff);
    auto drops = std::make_shared<LaneDrops>();
    auto direct = std::make_shared<DirectTake>();
    LaneSenders senders{std::move(priority.first),
                        std::move(low.first),
                        std::move(market.first),
                        std::move(ready.first),
                        drops,
                        direct};
    StreamLanes lanes(std::move(sender), std::move(priority.second), std::move(low.second), std::move(market.second),
                      std::move(ready.second), std::move(drops), std::move(direct));
    return {std::move(senders), std::move(lanes)};
}

}  // namespace quindarex_sdk::stream
