// A real exit through the headless host: an exit_signal_with_tx frame on the host's stream socket, the signature in
// the host, its sendTransaction to a JSON-RPC target on 127.0.0.1 that answers at once, and the host's exit-signal
// line. What all of the host's threads spend on one exit is compared with one bare Ed25519 signature of the same
// message on this thread, the two sides alternating; the signature is the exit's own work, and what the figure
// holds beyond it is the host's hand-offs and socket work.
//
// Exits come seldom, each finding the host asleep: the spaced case sends them 50 a second, beside the case that sends
// them back to back. As in the update bench, the measuring thread writes each frame to the host's socket and reads its
// line from the host's output itself. The JSON-RPC target's thread is this process's, outside the host's account.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench/exit_frame.hpp"
#include "bench/exit_transaction.hpp"
#include "bench/host_road.hpp"
#include "bench/paired_ratio.hpp"
#include "core/secret/keypair.hpp"
#include "sdk/tx/address.hpp"
#include "tests/support/http_server.hpp"

namespace {

namespace qb = quindarex::bench;
namespace test = quindarex::test;
using nlohmann::json;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "exit host bench: %s\n", what.c_str());
    std::abort();
}

constexpr const char* kSignature =
    "5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnbJLgp8uirBgmQpjKhoR4tjF3ZpRzrFmBV6UjKdiSZkQUW";

// A typical exit has two signers: a fee payer first, the wallet second.
std::vector<std::uint8_t> exit_transaction(const std::string& wallet) {
    auto key = quindarex_sdk::tx::Address::from_base58(wallet);
    if (!key.ok()) fail("the wallet's address does not decode");
    return qb::exit_transaction(key.value().bytes, 2);
}

std::string exit_frame(const std::string& wallet) {
    return qb::exit_signal_frame(1, wallet, "7GCihgDB8fe6KNjn2MYtkzZcRjQy3t9GHdC8uHYmW2hr", "TokenAccount1",
                                 exit_transaction(wallet));
}

// The host with one open position of its wallet, sending its exits to a loopback JSON-RPC target.
class ExitHostRoad {
public:
    ExitHostRoad()
        : rpc_(answering_rpc()),
          road_(1,
                [this](json& cfg) {
                    cfg["rpc_url"] = rpc_->url("/");
                    cfg["send_mode"] = "rpc";
                }),
          frame_(exit_frame(road_.wallet())) {}

    // Sends the exit frame `n` times, each after the exit-signal line of the one before and at the pacer's moment;
    // answers the host's CPU time per exit.
    double exits(int n, qb::Pacer& pacer) {
        const double t0 = qb::process_cpu_ns(road_.host_pid());
        for (int i = 0; i < n; ++i) {
            pacer.wait();
            road_.send(frame_);
            if (road_.read_line_starting(kExitLine) != 0) fail("the host wrote another line before the exit's");
        }
        return (qb::process_cpu_ns(road_.host_pid()) - t0) / n;
    }

    // Whether the last exit went out as it must: its event carries the target's signature, and every exit made
    // exactly one submission.
    bool sound(std::size_t exits) const {
        return road_.last_line().find(kSignature) != std::string::npos && rpc_->request_count() == exits;
    }
    std::uint64_t connections() const { return rpc_->connections_accepted(); }
    pid_t host_pid() const { return road_.host_pid(); }
    const std::string& wallet() const { return road_.wallet(); }

private:
    static constexpr const char* kExitLine = R"({"event":"exit-signal","payload")";

    static std::unique_ptr<test::HttpServer> answering_rpc() {
        auto server = std::make_unique<test::HttpServer>();
        // Made once: putting it together for each answer would be the target's cost, not the host's.
        const std::string answer = std::string(R"({"jsonrpc":"2.0","result":")") + kSignature + R"(","id":1})";
        server->set_handler([answer](const test::RecordedRequest&) { return test::ScriptedResponse::json(answer); });
        return server;
    }

    std::unique_ptr<test::HttpServer> rpc_;
    qb::HostRoad road_;
    std::string frame_;
};

// The signature an exit needs, alone: the message of an exit transaction of the same size and a key of its own.
class BareSignature {
public:
    explicit BareSignature(const std::string& wallet) : tx_(exit_transaction(wallet)) {
        std::uint8_t seed[32];
        for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(0x21 + i);
        key_.emplace(quindarex::Keypair::from_seed(seed));
    }
    // Answers the CPU time of one signature on this thread, the mean of `n`.
    double operator()(int n) {
        const double t0 = qb::ThreadCpuClock::now_ns();
        for (int i = 0; i < n; ++i) {
            crypto_sign_detached(sig_, nullptr, tx_.data() + 1 + 128, tx_.size() - 1 - 128,
                                 key_->secret_bytes().data());
            benchmark::DoNotOptimize(sig_);
        }
        return (qb::ThreadCpuClock::now_ns() - t0) / n;
    }

private:
    std::vector<std::uint8_t> tx_;
    std::optional<quindarex::Keypair> key_;
    std::uint8_t sig_[64];
};

void BM_ExitThroughHostOverOneSignature(benchmark::State& state) {
    const int per_second = static_cast<int>(state.range(0));
    ExitHostRoad road;
    BareSignature bare(road.wallet());
    // Warm: the first exits open the target's connection and fill the host's caches.
    qb::Pacer warm(0);
    road.exits(20, warm);
    std::size_t exits = 20;
    if (!road.sound(exits)) fail("the warm-up exits did not go out one each");
    // For a profiler or strace to attach to the host for the measured exits.
    std::fprintf(stderr, "host pid %d\n", static_cast<int>(road.host_pid()));
    constexpr int kReps = 10;
    const int rounds_count = per_second > 0 ? 24 : 60;
    for (auto _ : state) {
        qb::PairedRounds rounds;
        for (int r = 0; r < rounds_count; ++r) {
            double host = 0, one = 0;
            qb::Pacer pacer(per_second);
            if (r % 2 == 0) {
                host = road.exits(kReps, pacer);
                one = bare(kReps);
            } else {
                one = bare(kReps);
                host = road.exits(kReps, pacer);
            }
            exits += kReps;
            rounds.add(host, one);
        }
        const qb::PairedRatio result = rounds.result();
        qb::report(state, result, "host_exit", "signature", 8);
        qb::report_goal(state, per_second > 0 ? "exit via host, spaced" : "exit via host, back to back", result.ratio,
                        " signatures", 8);
    }
    if (!road.sound(exits)) fail("the exits did not go out one each with their signature");
    state.counters["exits"] = static_cast<double>(exits);
    state.counters["rpc_connections"] = static_cast<double>(road.connections());
    state.counters["per_second"] = per_second;
}
// Exits come one at a time and seldom: the spaced case sends them 50 a second, so that each finds the host asleep.
BENCHMARK(BM_ExitThroughHostOverOneSignature)
    ->ArgNames({"per_second"})
    ->Args({0})
    ->Args({50})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
