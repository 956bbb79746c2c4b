// The update road as the product runs it: the headless host, connected to a stand-in stream service on
// 127.0.0.1 and tracking many positions, takes one pnl_update frame at a time and prints its pnl-update line.
// What the host's process spends on one update is compared with what decoding the frame once costs here, the
// two sides alternating. The cost must not grow with the number of tracked positions.
//
// Each update wakes the host from its wait for the socket, and its line wakes this process. Once the positions are
// open, the measuring thread itself writes each frame to the host's socket and reads its line from the host's
// output: no thread of this process stands between them. On a virtual machine every hand-off between threads on
// the way moves where the woken side runs, and a wake-up on an idle processor costs the woken side far more than
// the update's own work; with the stand-in service's thread and an output reader in between, even a host that does
// nothing cost three times the goal across processors. The `one_processor=1` cases also run this process and the
// host on one processor. This process does as little as it can between the host's lines (it neither keeps the
// lines nor parses the events), since all it does leaves the host's caches colder.
//
// Beside each case the bench measures a stand-in host that does nothing but an update's system calls (it waits on
// its socket, reads the frame and writes a fixed line), driven and timed the same way: `wake_floor_decodes` is what
// any host pays per update here before its own work, and the host's cost over the stand-in's is the case's figure.
//
// A stream sends a position's updates spaced out, not back to back: the `per_second=50` cases send each frame at
// its own moment, 50 a second, to the host and to the stand-in alike, so that each update finds the host asleep,
// as it does in use.
//
// A position keeps its newest PnL points up to a cap; one open for longer than that many updates has a full
// history, and each update drops its oldest point. The `full_history=1` case measures that steady state.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/host_road.hpp"
#include "bench/paired_ratio.hpp"
#include "state/position_info.hpp"
#include "stream_protocol/server_message.hpp"

namespace {

namespace qb = quindarex::bench;
namespace sp = quindarex::stream_protocol;
using nlohmann::json;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "update road bench: %s\n", what.c_str());
    std::abort();
}

std::string pnl_frame(std::uint64_t id, std::uint64_t at) {
    sp::server::PnlUpdate m;
    m.position_id = id;
    m.profit_units = -15000000 + static_cast<std::int64_t>(at % 1000);
    m.proceeds_units = 235000000;
    m.server_time_ms = 1765843200000 + at;
    m.token_price_quote = 1834;
    m.market_cap_quote = 51234567890;
    return sp::encode_server_message(sp::ServerMessage(m));
}

// A host with `positions` tracked positions of its one unlocked wallet, taking updates.
class UpdateRoad {
public:
    explicit UpdateRoad(std::size_t positions) : road_(positions), positions_(positions) {}

    // Sends one update of each position in turn, each at the pacer's moment, and waits for its line; answers the
    // host's CPU time per update.
    double updates(int n, qb::Pacer& pacer) {
        std::vector<std::string> frames;
        frames.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            frames.push_back(pnl_frame(next_ % positions_ + 1, next_));
            ++next_;
        }
        const double t0 = qb::process_cpu_ns(road_.host_pid());
        for (const auto& f : frames) {
            pacer.wait();
            road_.send(f);
            road_.read_line();
        }
        return (qb::process_cpu_ns(road_.host_pid()) - t0) / n;
    }
    double updates(int n) {
        qb::Pacer back_to_back(0);
        return updates(n, back_to_back);
    }

    // Sends enough updates of every position for each to hold a full history.
    void fill_histories() {
        for (std::size_t round = 0; round < quindarex::kPnlHistoryCap; ++round) updates(static_cast<int>(positions_));
    }

    pid_t host_pid() const { return road_.host_pid(); }

    // Whether the last line is the pnl-update of the last frame sent.
    bool last_line_is_update() {
        const json j = json::parse(road_.last_line(), nullptr, false);
        return j.is_object() && j.value("event", "") == "pnl-update" &&
               j["payload"]["position_id"] == (next_ - 1) % positions_ + 1;
    }

private:
    qb::HostRoad road_;
    std::size_t positions_ = 0;
    std::uint64_t next_ = 0;
};

void BM_PnlUpdateThroughHostOverOneDecode(benchmark::State& state) {
    const auto positions = static_cast<std::size_t>(state.range(0));
    const bool one_processor = state.range(1) != 0;
    const bool full_history = state.range(2) != 0;
    const int per_second = static_cast<int>(state.range(3));
    // Before the road: the stand-in service's threads and the host inherit it.
    qb::OnOneProcessor placement(one_processor);
    UpdateRoad road(positions);
    if (full_history) road.fill_histories();
    road.updates(50);
    // For a profiler or strace to attach to the host for the measured updates.
    std::fprintf(stderr, "host pid %d\n", static_cast<int>(road.host_pid()));
    if (!road.last_line_is_update()) fail("the host's last line is not the update sent");
    const std::string frame = pnl_frame(1, 7);
    // Spaced rounds take their time in waiting: fewer of them, as each already finds the host cold.
    const int reps = per_second > 0 ? 10 : 20;
    const int rounds = per_second > 0 ? 24 : 60;
    // Made after the placement: on one processor, its child keeps to the host's processor.
    qb::WakeFloor floor;
    auto decode = [&] {
        const double t0 = qb::ThreadCpuClock::now_ns();
        for (int i = 0; i < reps * 50; ++i) benchmark::DoNotOptimize(sp::decode_server_message(frame));
        return (qb::ThreadCpuClock::now_ns() - t0) / (reps * 50);
    };
    for (auto _ : state) {
        // The three sides take turns, each going first in its round in turn.
        qb::PairedRounds over_decode, floor_over_decode, over_floor;
        for (int r = 0; r < rounds; ++r) {
            double host = 0, stand_in = 0, one = 0;
            qb::Pacer pacer(per_second);
            for (int k = 0; k < 3; ++k) {
                switch ((r + k) % 3) {
                    case 0:
                        host = road.updates(reps, pacer);
                        break;
                    case 1:
                        stand_in = floor.frames(frame, reps, pacer);
                        break;
                    default:
                        one = decode();
                        break;
                }
            }
            over_decode.add(host, one);
            floor_over_decode.add(stand_in, one);
            over_floor.add(host, stand_in);
        }
        const qb::PairedRatio result = over_decode.result();
        qb::report(state, result, "host_update", "decode", 40);
        state.counters["wake_floor_decodes"] = floor_over_decode.result().ratio;
        const qb::PairedRatio against_floor = over_floor.result();
        state.counters["stand_in_us"] = against_floor.b_ns / 1e3;
        qb::report_goal(state, per_second > 0 ? "update via host, spaced" : "update via host, back to back",
                        against_floor.ratio, "x the stand-in", 1.2);
        // The decode above reads the plain form straight into the message; the same update in readings by the
        // general tree reader, which every decode took before, for comparison with earlier figures.
        std::vector<double> tree;
        for (int r = 0; r < 60; ++r) {
            const double t0 = qb::ThreadCpuClock::now_ns();
            for (int i = 0; i < 20 * 50; ++i) benchmark::DoNotOptimize(sp::decode_server_message_general(frame));
            tree.push_back((qb::ThreadCpuClock::now_ns() - t0) / (20 * 50));
        }
        const double tree_ns = qb::median(tree);
        state.counters["tree_decode_us"] = tree_ns / 1e3;
        state.counters["host_update_in_tree_decodes"] = result.a_ns / tree_ns;
    }
    if (!road.last_line_is_update()) fail("the host's last line is not the update sent");
    state.counters["positions"] = static_cast<double>(positions);
    state.counters["one_processor"] = one_processor ? 1 : 0;
    state.counters["full_history"] = full_history ? 1 : 0;
    state.counters["per_second"] = per_second;
}
BENCHMARK(BM_PnlUpdateThroughHostOverOneDecode)
    ->ArgNames({"positions", "one_processor", "full_history", "per_second"})
    ->Args({20, 0, 0, 0})
    ->Args({20, 0, 0, 50})
    ->Args({200, 0, 0, 0})
    ->Args({200, 0, 0, 50})
    ->Args({200, 1, 0, 0})
    ->Args({20, 1, 0, 0})
    ->Args({20, 1, 1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
