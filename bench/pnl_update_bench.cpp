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
// any host pays per update here before its own work.
//
// A position keeps its newest PnL points up to a cap; one open for longer than that many updates has a full
// history, and each update drops its oldest point. The `full_history=1` case measures that steady state.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/paired_ratio.hpp"
#include "state/position_info.hpp"
#include "stream_protocol/server_message.hpp"
#include "tests/support/headless_process.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/stream_fake.hpp"
#include "tests/support/temp_home.hpp"

namespace {

namespace qb = quindarex::bench;
namespace sp = quindarex::stream_protocol;
namespace test = quindarex::test;
using nlohmann::json;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "update road bench: %s\n", what.c_str());
    std::abort();
}

// The CPU time all threads of a process have used so far, in nanoseconds (the scheduler's own account).
double process_cpu_ns(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) fail("cannot read " + dir);
    double total = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        double run_ns = 0;
        if (in >> run_ns) total += run_ns;
    }
    closedir(d);
    return total;
}

std::string opened_frame(std::uint64_t id, const std::string& wallet) {
    sp::server::PositionOpened m;
    m.position_id = id;
    m.wallet_pubkey = wallet;
    m.mint = "7GCihgDB8fe6KNjn2MYtkzZcRjQy3t9GHdC8uHYmW2hr";
    m.token_account = "TokenAccount" + std::to_string(id);
    m.tokens = 1234567890123;
    m.entry_quote_units = 250000000;
    m.token_symbol = "BENCH";
    m.token_decimals = 6;
    return sp::encode_server_message(sp::ServerMessage(m));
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

// A host with `positions` tracked positions of its one unlocked wallet.
class UpdateRoad {
public:
    explicit UpdateRoad(std::size_t positions) {
        stream_.set_default_script([this](test::FakeStreamConnection& c) {
            if (!c.read_text()) return;
            c.send_text(test::FakeStreamServer::hello_ok_text());
            while (auto frame = outbox_.take()) c.send_text(*frame);
            // The positions are open: the calling thread sends on this connection from now on, while this thread
            // leaves it alone until the road ends.
            handed_.set_value(&c);
            released_.wait();
            c.read_until_closed();
        });
        const auto endpoints = home_.path() / "endpoints.json";
        std::ofstream(endpoints) << json{{"stream_url", stream_.url()}}.dump();
        host_ = std::make_unique<test::HeadlessProcess>(std::vector<std::string>{
            "HOME=" + home_.path().string(), "XDG_DATA_HOME=" + (home_.path() / "share").string(),
            "QUINDAREX_API_BASE=" + api_.url(), "QUINDAREX_ENDPOINTS=" + endpoints.string()});
        const json wallet = host_->call("generate_wallet", {{"passphrase", "correct horse"}});
        if (!wallet.contains("ok")) fail("generate_wallet: " + wallet.dump());
        json cfg = host_->call("get_config")["ok"];
        cfg["api_key"] = "stream-key";
        cfg["wallet_pubkeys"] = json::array({wallet["ok"]});
        if (!host_->call("save_config", {{"config", cfg}}).contains("ok")) fail("save_config");
        const json connected = host_->call("connect_stream");
        if (!connected.contains("ok")) fail("connect_stream: " + connected.dump());
        for (std::size_t id = 1; id <= positions; ++id) {
            outbox_.push(opened_frame(id, wallet["ok"].get<std::string>()));
        }
        // Counted by their events: the stream-status line may come before or after them.
        if (!wait_for_events("position-opened", positions)) fail("the positions did not open");
        const json open = host_->call("get_positions");
        if (!open.contains("ok") || open["ok"].size() != positions) fail("get_positions: " + open.dump());
        positions_ = positions;
        outbox_.close();
        connection_ = handed_.get_future().get();
        out_fd_ = host_->take_output(pending_);
    }
    ~UpdateRoad() {
        release_.set_value();
        host_.reset();
    }

    // Sends one update of each position in turn and waits for its line; answers the host's CPU time per update.
    double updates(int n) {
        std::vector<std::string> frames;
        frames.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            frames.push_back(pnl_frame(next_ % positions_ + 1, next_));
            ++next_;
        }
        const double t0 = process_cpu_ns(host_->pid());
        for (const auto& f : frames) {
            if (!connection_->send_text(f)) fail("the frame was not sent");
            read_line();
        }
        return (process_cpu_ns(host_->pid()) - t0) / n;
    }

    // Sends enough updates of every position for each to hold a full history.
    void fill_histories() {
        for (std::size_t round = 0; round < quindarex::kPnlHistoryCap; ++round) updates(static_cast<int>(positions_));
    }

    pid_t host_pid() const { return host_->pid(); }

    // Waits until the host has printed `n` lines of the event.
    bool wait_for_events(const std::string& event, std::size_t n) {
        while (true) {
            std::size_t found = 0;
            const auto lines = host_->lines();
            for (const auto& l : lines) {
                const json j = json::parse(l, nullptr, false);
                if (j.is_object() && j.value("event", "") == event) ++found;
            }
            if (found >= n) return true;
            if (!host_->wait_for_lines(lines.size() + 1)) return false;
        }
    }

    // Whether the last line is the pnl-update of the last frame sent.
    bool last_line_is_update() {
        const json j = json::parse(last_line_, nullptr, false);
        return j.is_object() && j.value("event", "") == "pnl-update" &&
               j["payload"]["position_id"] == (next_ - 1) % positions_ + 1;
    }

private:
    // Reads the host's output up to its next whole line, which becomes the last line.
    void read_line() {
        std::size_t end = 0;
        while ((end = pending_.find('\n')) == std::string::npos) {
            char buf[4096];
            const ssize_t got = ::read(out_fd_, buf, sizeof buf);
            if (got <= 0) fail("the host's output ended");
            pending_.append(buf, static_cast<std::size_t>(got));
        }
        last_line_.assign(pending_, 0, end);
        pending_.erase(0, end + 1);
    }

    test::TempHome home_;
    test::HttpServer api_;
    test::FakeStreamServer stream_{nullptr};
    test::FrameQueue outbox_;
    std::promise<test::FakeStreamConnection*> handed_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    test::FakeStreamConnection* connection_ = nullptr;
    int out_fd_ = -1;
    std::string pending_;
    std::string last_line_;
    std::unique_ptr<test::HeadlessProcess> host_;
    std::size_t positions_ = 0;
    std::uint64_t next_ = 0;
};

// The stand-in host of the wake-up floor: a child process that waits on a loopback TCP socket, reads each frame and
// writes one fixed line to a pipe, as the host does per update, and nothing else. Like the host's, its frames are
// sent and its lines read by the calling thread itself.
class WakeFloor {
public:
    WakeFloor() {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            fail("the wake floor cannot listen");
        }
        sender_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (sender_ < 0 || ::connect(sender_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            fail("the wake floor cannot connect");
        }
        const int receiver = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        int line[2];
        if (receiver < 0 || ::pipe2(line, O_CLOEXEC) != 0) fail("the wake floor cannot accept");
        ::close(listener);
        pid_ = ::fork();
        if (pid_ < 0) fail("the wake floor cannot fork");
        if (pid_ == 0) {
            // The child's copy of the sending end would keep the connection open once this side closes it.
            ::close(sender_);
            ::close(line[0]);
            serve(receiver, line[1]);
        }
        ::close(receiver);
        ::close(line[1]);
        lines_ = line[0];
    }
    ~WakeFloor() {
        // The child ends when its socket closes.
        ::close(sender_);
        ::waitpid(pid_, nullptr, 0);
        ::close(lines_);
    }
    WakeFloor(const WakeFloor&) = delete;
    WakeFloor& operator=(const WakeFloor&) = delete;

    // Sends the frame `n` times, each after the line of the one before; answers the child's CPU time per frame.
    double frames(const std::string& frame, int n) {
        const double t0 = process_cpu_ns(pid_);
        for (int i = 0; i < n; ++i) {
            if (::send(sender_, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
                fail("the wake floor's frame was not sent");
            }
            char buf[256];
            ssize_t got = 0;
            do {
                got = ::read(lines_, buf, sizeof buf);
                if (got <= 0) fail("the wake floor wrote no line");
            } while (buf[got - 1] != '\n');
        }
        return (process_cpu_ns(pid_) - t0) / n;
    }

private:
    // The child: only system calls from here on, as after a fork of a process with threads.
    [[noreturn]] static void serve(int socket, int line) {
        const int ep = ::epoll_create1(0);
        epoll_event ev{};
        ev.events = EPOLLIN;
        if (ep < 0 || ::epoll_ctl(ep, EPOLL_CTL_ADD, socket, &ev) != 0) ::_exit(1);
        static const char kLine[] = "{\"event\":\"pnl-update\"}\n";
        char buf[65536];
        while (true) {
            if (::epoll_wait(ep, &ev, 1, -1) < 0) continue;
            const ssize_t got = ::recv(socket, buf, sizeof buf, 0);
            if (got <= 0) ::_exit(0);
            if (::write(line, kLine, sizeof kLine - 1) < 0) ::_exit(1);
        }
    }

    int sender_ = -1;
    int lines_ = -1;
    pid_t pid_ = -1;
};

// Keeps the calling thread, and the threads and processes it starts meanwhile, on the processor it runs on.
class OnOneProcessor {
public:
    explicit OnOneProcessor(bool on) {
        if (!on) return;
        if (sched_getaffinity(0, sizeof before_, &before_) != 0) fail("cannot read the processor affinity");
        cpu_set_t one;
        CPU_ZERO(&one);
        const int cpu = sched_getcpu();
        CPU_SET(cpu < 0 ? 0 : cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) fail("cannot keep to one processor");
        on_ = true;
    }
    ~OnOneProcessor() {
        if (on_) (void)sched_setaffinity(0, sizeof before_, &before_);
    }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

private:
    cpu_set_t before_{};
    bool on_ = false;
};

void BM_PnlUpdateThroughHostOverOneDecode(benchmark::State& state) {
    const auto positions = static_cast<std::size_t>(state.range(0));
    const bool one_processor = state.range(1) != 0;
    const bool full_history = state.range(2) != 0;
    // Before the road: the stand-in service's threads and the host inherit it.
    OnOneProcessor placement(one_processor);
    UpdateRoad road(positions);
    if (full_history) road.fill_histories();
    road.updates(50);
    // For a profiler or strace to attach to the host for the measured updates.
    std::fprintf(stderr, "host pid %d\n", static_cast<int>(road.host_pid()));
    if (!road.last_line_is_update()) fail("the host's last line is not the update sent");
    const std::string frame = pnl_frame(1, 7);
    constexpr int kReps = 20;
    // Made after the placement: on one processor, its child keeps to the host's processor.
    WakeFloor floor;
    auto decode = [&] {
        const double t0 = qb::ThreadCpuClock::now_ns();
        for (int i = 0; i < kReps * 50; ++i) benchmark::DoNotOptimize(sp::decode_server_message(frame));
        return (qb::ThreadCpuClock::now_ns() - t0) / (kReps * 50);
    };
    for (auto _ : state) {
        qb::PairedRounds rounds;
        for (int r = 0; r < 60; ++r) {
            double host = 0, one = 0;
            if (r % 2 == 0) {
                host = road.updates(kReps);
                one = decode();
            } else {
                one = decode();
                host = road.updates(kReps);
            }
            rounds.add(host, one);
        }
        const qb::PairedRatio result = rounds.result();
        qb::report(state, result, "host_update", "decode", 40);
        qb::PairedRounds floor_rounds;
        for (int r = 0; r < 60; ++r) {
            double stand_in = 0, one = 0;
            if (r % 2 == 0) {
                stand_in = floor.frames(frame, kReps);
                one = decode();
            } else {
                one = decode();
                stand_in = floor.frames(frame, kReps);
            }
            floor_rounds.add(stand_in, one);
        }
        state.counters["wake_floor_decodes"] = floor_rounds.result().ratio;
        // The decode above reads the plain form straight into the message; the same update in readings by the
        // general tree reader, which every decode took before, for comparison with earlier figures.
        std::vector<double> tree;
        for (int r = 0; r < 60; ++r) {
            const double t0 = qb::ThreadCpuClock::now_ns();
            for (int i = 0; i < kReps * 50; ++i) benchmark::DoNotOptimize(sp::decode_server_message_general(frame));
            tree.push_back((qb::ThreadCpuClock::now_ns() - t0) / (kReps * 50));
        }
        const double tree_ns = qb::median(tree);
        state.counters["tree_decode_us"] = tree_ns / 1e3;
        state.counters["host_update_in_tree_decodes"] = result.a_ns / tree_ns;
    }
    if (!road.last_line_is_update()) fail("the host's last line is not the update sent");
    state.counters["positions"] = static_cast<double>(positions);
    state.counters["one_processor"] = one_processor ? 1 : 0;
    state.counters["full_history"] = full_history ? 1 : 0;
}
BENCHMARK(BM_PnlUpdateThroughHostOverOneDecode)
    ->ArgNames({"positions", "one_processor", "full_history"})
    ->Args({20, 0, 0})
    ->Args({200, 0, 0})
    ->Args({200, 1, 0})
    ->Args({20, 1, 0})
    ->Args({20, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
