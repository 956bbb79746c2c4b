// The exit road as the product runs it, in process and on one thread: an exit_signal_with_tx frame text goes
// through the worker's frame step, the session's lanes, the session loop and the exit handler (lock, in-flight
// mark, key, in-place signature, send target) to the sendTransaction body at a stand-in HTTP client; the
// second measurement goes on to the answer and the interface's exit-signal event. Each is compared with one
// bare Ed25519 signature of the same message, both sides alternating on the thread's CPU clock.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/exit_frame.hpp"
#include "bench/exit_transaction.hpp"
#include "bench/paired_ratio.hpp"
#include "commands/stream/session_loop.hpp"
#include "commands/stream/stream_events.hpp"
#include "core/encoding/base64.hpp"
#include "core/json/write.hpp"
#include "core/runtime/runtime.hpp"
#include "core/secret/keypair.hpp"
#include "sdk/stream/stream_worker.hpp"
#include "stream_protocol/server_message.hpp"

namespace {

namespace qb = quindarex::bench;
namespace sp = quindarex::stream_protocol;
namespace ss = quindarex_sdk::stream;
using quindarex::Keypair;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "exit road bench: %s\n", what);
    std::abort();
}

Keypair bench_keypair() {
    std::uint8_t seed[32];
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(0x21 + i);
    return Keypair::from_seed(seed);
}

constexpr std::uint64_t kPosition = 4412;
constexpr const char* kTokenAccount = "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin";
constexpr const char* kMint = "7GCihgDB8fe6KNjn2MYtkzZcRjQy3t9GHdC8uHYmW2hr";
constexpr const char* kSignature =
    "5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnbJLgp8uirBgmQpjKhoR4tjF3ZpRzrFmBV6UjKdiSZkQUW";

// A typical exit has two signers: a fee payer first, the wallet second.
std::vector<std::uint8_t> exit_transaction(const Keypair& wallet) { return qb::exit_transaction(wallet.pubkey(), 2); }

std::string opened_frame(const Keypair& wallet) {
    sp::server::PositionOpened m;
    m.position_id = kPosition;
    m.wallet_pubkey = wallet.pubkey_b58();
    m.mint = kMint;
    m.token_account = kTokenAccount;
    m.tokens = 1234567890123;
    m.entry_quote_units = 250000000;
    return sp::encode_server_message(sp::ServerMessage(m));
}

std::string exit_frame(const Keypair& wallet) {
    return qb::exit_signal_frame(kPosition, wallet.pubkey_b58(), kMint, kTokenAccount, exit_transaction(wallet));
}

// The body the product must submit, made without the road: the wallet's signature in the second slot.
std::string expected_body(const Keypair& wallet) {
    auto tx = exit_transaction(wallet);
    std::uint8_t sig[64];
    crypto_sign_detached(sig, nullptr, tx.data() + 1 + 128, tx.size() - 1 - 128, wallet.secret_bytes().data());
    std::copy(sig, sig + 64, tx.begin() + 1 + 64);
    const nlohmann::json options = {
        {"encoding", "base64"}, {"skipPreflight", true}, {"maxRetries", 3}, {"preflightCommitment", "processed"}};
    const nlohmann::json body = {{"jsonrpc", "2.0"},
                                 {"id", 1},
                                 {"method", "sendTransaction"},
                                 {"params", nlohmann::json::array({quindarex::base64_encode(tx), options})}};
    return quindarex::json::dump(body);
}

// Takes every submission and answers it with a signature at once. When asked, it notes the thread's CPU clock as
// the body arrives: the loop goes on from the answer to the event in the same step, so the body's moment is only
// seen here. The event's measurement does not ask: a reading of that clock is a system call, which would count
// inside the road's figure there.
class StandInHttp : public quindarex::tls::HttpClient {
public:
    quindarex::Task<quindarex::tls::HttpResult> send(quindarex::tls::HttpRequest request) override {
        if (note_body_moment) body_at_ns = qb::ThreadCpuClock::now_ns();
        ++requests;
        last_body = std::move(request.body);
        quindarex::tls::HttpResponse r;
        r.status = 200;
        r.body = answer_;
        co_return r;
    }
    std::size_t requests = 0;
    std::string last_body;
    bool note_body_moment = false;
    double body_at_ns = 0;

private:
    // Made once: putting it together for each answer would be the bench's cost, not the road's.
    const std::string answer_ = std::string(R"({"jsonrpc":"2.0","result":")") + kSignature + R"(","id":1})";
};

// Counts the interface's events and keeps the last exit-signal payload.
class StandInApp : public quindarex::platform::App {
public:
    void emit(std::string_view event, std::string payload_json) override {
        if (event == quindarex::event::kExitSignal) {
            ++exits;
            last_exit = std::move(payload_json);
        } else if (event == quindarex::event::kExitSignalFailed) {
            ++failures;
        }
    }
    quindarex::platform::Window* window(std::string_view) override { return nullptr; }
    void run_on_main(std::function<void()> f) override { f(); }
    void on_reopen(std::function<void()>) override {}
    [[noreturn]] void exit(int code) override { std::exit(code); }
    std::size_t exits = 0;
    std::size_t failures = 0;
    std::string last_exit;
};

// One stream session, its loop and the shared state, all on one io_context that this thread alone runs: as the
// hosts run the stream, on the runtime's serial thread, with no strand.
class ExitRoad {
public:
    ExitRoad() : wallet_(bench_keypair()), frame_(exit_frame(wallet_)), expected_(expected_body(wallet_)) {
        quindarex::AppConfig config;
        config.send_mode = "rpc";
        config.rpc_url = "https://rpc.bench.invalid/";
        config.wallet_pubkeys = {wallet_.pubkey_b58()};
        state_ = quindarex::make_shared_state(std::move(config));
        state_->unsafe_unlocked().unlocked_keypairs.emplace(wallet_.pubkey_b58(), bench_keypair());

        auto out = quindarex::unbounded_queue<sp::ClientMessage>();
        auto in = quindarex::unbounded_queue<sp::ServerMessage>();
        auto status = quindarex::unbounded_queue<ss::StreamConnectionStatus>();
        outbound_ = std::move(out.second);
        inbound_ = std::move(in.first);
        status_ = std::move(status.first);
        ss::StreamConnection conn(io_.get_executor(), ss::StreamSender(std::move(out.first)), std::move(in.second),
                                  std::move(status.second));
        std::shared_ptr<ss::StreamSession> session =
            ss::StreamSession::from_connection_with_strategy(std::move(conn), sp::StrategyConfigMsg{}, 0);
        auto status_rx = session->take_status_receiver();
        session->enable_lanes(64);
        auto commands = quindarex::bounded_queue<ss::SessionCommand>(ss::kSessionCommandCapacity);
        commands_ = std::move(commands.first);
        quindarex::spawn_detached(io_.get_executor(),
                                  quindarex::run_session_loop(&app_, state_, std::move(session), std::move(status_rx),
                                                              std::move(commands.second), 1, http_));

        ss::forward_text_frame(opened_frame(wallet_), inbound_);
        run_until([this] { return !state_->unsafe_unlocked().positions.empty(); });
    }
    ~ExitRoad() {
        inbound_ = quindarex::QueueSender<sp::ServerMessage>();
        status_ = quindarex::QueueSender<ss::StreamConnectionStatus>();
        commands_ = quindarex::QueueSender<ss::SessionCommand>();
        io_.run();
    }

    // The frame in; back once the body is at the HTTP client (and perhaps later: see body_at_ns()). Whatever is
    // left of the exit stays in the queue.
    void to_body() {
        const std::size_t before = http_.requests;
        ss::forward_text_frame(frame_, inbound_);
        run_until([&] { return http_.requests != before; });
    }
    // From now on the HTTP client notes the moment each body arrives.
    void note_body_moments() { http_.note_body_moment = true; }
    // The thread's CPU clock when the last body reached the HTTP client (once note_body_moments() was called).
    double body_at_ns() const { return http_.body_at_ns; }
    // Runs what is left until the interface has heard the exit.
    void finish() {
        run_until([&] { return app_.exits == http_.requests; });
    }
    // The frame in; back once the interface has heard the exit.
    void to_event() {
        to_body();
        finish();
    }

    // Whether the last exit went out as it must: one body per frame, byte for byte, and its event.
    bool last_exit_sound() const {
        return http_.last_body == expected_ && app_.failures == 0 && app_.exits == http_.requests &&
               app_.last_exit.find(kSignature) != std::string::npos;
    }
    const Keypair& wallet() const { return wallet_; }
    std::size_t frame_bytes() const { return frame_.size(); }

private:
    template <class Done>
    void run_until(Done done) {
        int idle = 0;
        while (!done()) {
            if (io_.poll_one() != 0) {
                idle = 0;
            } else if (++idle > 1000) {
                fail("the road stopped before its end");
            }
        }
    }

    boost::asio::io_context io_;
    Keypair wallet_;
    std::string frame_;
    std::string expected_;
    StandInHttp http_;
    StandInApp app_;
    quindarex::SharedStatePtr state_;
    quindarex::QueueReceiver<sp::ClientMessage> outbound_;
    quindarex::QueueSender<sp::ServerMessage> inbound_;
    quindarex::QueueSender<ss::StreamConnectionStatus> status_;
    quindarex::QueueSender<ss::SessionCommand> commands_;
};

// The signature the exit needs, alone: the message of the road's transaction and the wallet's key.
class BareSignature {
public:
    explicit BareSignature(const Keypair& wallet) : wallet_(wallet), tx_(exit_transaction(wallet)) {}
    void operator()() {
        crypto_sign_detached(sig_, nullptr, tx_.data() + 1 + 128, tx_.size() - 1 - 128, wallet_.secret_bytes().data());
        benchmark::DoNotOptimize(sig_);
    }

private:
    const Keypair& wallet_;
    std::vector<std::uint8_t> tx_;
    std::uint8_t sig_[64];
};

// Rounds of `reps` runs per side, the sides taking turns to go first; each run is timed alone so that the
// road's untimed tail (after the body) stays out of its figure.
template <class Road, class Bare>
qb::PairedRatio measure(int rounds, int reps, Road&& road, Bare&& bare) {
    qb::PairedRounds out;
    auto time_side = [reps](auto& side) {
        double total = 0;
        for (int i = 0; i < reps; ++i) total += side();
        return total / reps;
    };
    auto timed_bare = [&] {
        const double t0 = qb::ThreadCpuClock::now_ns();
        bare();
        return qb::ThreadCpuClock::now_ns() - t0;
    };
    for (int r = 0; r < rounds; ++r) {
        double ta = 0, tb = 0;
        if (r % 2 == 0) {
            ta = time_side(road);
            tb = time_side(timed_bare);
        } else {
            tb = time_side(timed_bare);
            ta = time_side(road);
        }
        out.add(ta, tb);
    }
    return out.result();
}

void BM_ExitFrameToBodyOverBareSignature(benchmark::State& state) {
    ExitRoad road;
    BareSignature bare(road.wallet());
    road.note_body_moments();
    road.to_event();
    if (!road.last_exit_sound()) fail("the submitted body differs from the expected one");
    auto to_body = [&road] {
        const double t0 = qb::ThreadCpuClock::now_ns();
        road.to_body();
        const double t = road.body_at_ns() - t0;
        road.finish();
        return t;
    };
    for (auto _ : state) {
        qb::report(state, measure(300, 20, to_body, bare), "road", "bare_sign", 1.3);
    }
    if (!road.last_exit_sound()) fail("the submitted body differs from the expected one");
    state.counters["frame_bytes"] = static_cast<double>(road.frame_bytes());
}
BENCHMARK(BM_ExitFrameToBodyOverBareSignature)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ExitFrameToEventOverBareSignature(benchmark::State& state) {
    ExitRoad road;
    BareSignature bare(road.wallet());
    road.to_event();
    auto to_event = [&road] {
        const double t0 = qb::ThreadCpuClock::now_ns();
        road.to_event();
        return qb::ThreadCpuClock::now_ns() - t0;
    };
    for (auto _ : state) {
        qb::report(state, measure(300, 20, to_event, bare), "road", "bare_sign", 1.5);
    }
    if (!road.last_exit_sound()) fail("the submitted body differs from the expected one");
    state.counters["frame_bytes"] = static_cast<double>(road.frame_bytes());
}
BENCHMARK(BM_ExitFrameToEventOverBareSignature)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
