// What one position open costs the session as positions pile up: the last thousand of many opens against the
// first thousand. An exit signal waits behind every open queued before it, so this ratio must stay near 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/runtime/runtime.hpp"
#include "sdk/stream/stream_session.hpp"

namespace {

namespace sp = quindarex::stream_protocol;
using quindarex_sdk::stream::StreamConnection;
using quindarex_sdk::stream::StreamConnectionStatus;
using quindarex_sdk::stream::StreamSender;
using quindarex_sdk::stream::StreamSession;

sp::server::PositionOpened opened(std::uint64_t id) {
    sp::server::PositionOpened m;
    m.position_id = id;
    m.wallet_pubkey = "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin";
    m.mint = "7GCihgDB8fe6KNjn2MYtkzZcRjQy3t9GHdC8uHYmW2hr";
    m.token_account = "TokenAccount" + std::to_string(id);
    m.tokens = 1000;
    return m;
}

double millis_of_opens(StreamSession& session, std::uint64_t from, std::uint64_t count) {
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t id = from; id < from + count; ++id) benchmark::DoNotOptimize(session.apply_message(opened(id)));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_PositionOpensLastThousandOverFirst(benchmark::State& state) {
    const auto total = static_cast<std::uint64_t>(state.range(0));
    quindarex::Runtime rt{1};
    for (auto _ : state) {
        auto out = quindarex::unbounded_queue<sp::ClientMessage>();
        auto in = quindarex::unbounded_queue<sp::ServerMessage>();
        auto status = quindarex::unbounded_queue<StreamConnectionStatus>();
        StreamConnection conn(rt.executor(), StreamSender(std::move(out.first)), std::move(in.second),
                              std::move(status.second));
        // With a deadline, as the product runs: each open also arms its timer.
        auto session = StreamSession::from_connection_with_strategy(std::move(conn), sp::StrategyConfigMsg{}, 3600);
        const double first = millis_of_opens(*session, 1, 1000);
        millis_of_opens(*session, 1001, total - 2000);
        const double last = millis_of_opens(*session, total - 999, 1000);
        state.counters["first_1000_ms"] = first;
        state.counters["last_1000_ms"] = last;
        state.counters["last_over_first"] = last / first;
    }
}
BENCHMARK(BM_PositionOpensLastThousandOverFirst)->Arg(8000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
