#pragma once

// What the benches that drive the headless host as a child process share: the host connected to a stand-in stream
// service on 127.0.0.1 with positions open, driven frame by frame from the measuring thread; the stand-in host
// that only waits, reads a frame and writes a line; the host's CPU account; and the pacing of a stream's frames.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "stream_protocol/server_message.hpp"
#include "tests/support/headless_process.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/stream_fake.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex::bench {

[[noreturn]] inline void host_road_fail(const std::string& what) {
    std::fprintf(stderr, "host road bench: %s\n", what.c_str());
    std::abort();
}

// The CPU time all threads of a process have used so far, in nanoseconds (the scheduler's own account).
inline double process_cpu_ns(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) host_road_fail("cannot read " + dir);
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

// Spaces frames as a stream sends them: `per_second` a second, each at its own moment on the monotonic clock
// whatever the one before cost. Zero sends back to back.
class Pacer {
public:
    explicit Pacer(int per_second) : interval_ns_(per_second > 0 ? 1000000000L / per_second : 0) {
        clock_gettime(CLOCK_MONOTONIC, &next_);
    }
    void wait() {
        if (interval_ns_ == 0) return;
        next_.tv_nsec += interval_ns_;
        while (next_.tv_nsec >= 1000000000L) {
            next_.tv_nsec -= 1000000000L;
            ++next_.tv_sec;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // A late start (the machine was busy) starts the spacing over instead of sending a burst to catch up.
        if (now.tv_sec > next_.tv_sec || (now.tv_sec == next_.tv_sec && now.tv_nsec > next_.tv_nsec)) {
            next_ = now;
            return;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next_, nullptr) != 0) {
        }
    }

private:
    long interval_ns_;
    timespec next_{};
};

// The headless host with `positions` tracked positions of its one unlocked wallet. Once they are open, the calling
// thread writes each frame to the host's socket and reads the host's lines from its output: no thread of this
// process stands between them.
class HostRoad {
public:
    // `settings` changes the host's settings before it connects.
    explicit HostRoad(std::size_t positions, const std::function<void(nlohmann::json&)>& settings = {}) {
        using nlohmann::json;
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
        if (!wallet.contains("ok")) host_road_fail("generate_wallet: " + wallet.dump());
        wallet_ = wallet["ok"].get<std::string>();
        json cfg = host_->call("get_config")["ok"];
        cfg["api_key"] = "stream-key";
        cfg["wallet_pubkeys"] = json::array({wallet_});
        if (settings) settings(cfg);
        if (!host_->call("save_config", {{"config", cfg}}).contains("ok")) host_road_fail("save_config");
        const json connected = host_->call("connect_stream");
        if (!connected.contains("ok")) host_road_fail("connect_stream: " + connected.dump());
        for (std::size_t id = 1; id <= positions; ++id) outbox_.push(opened_frame(id));
        // Counted by their events: the stream-status line may come before or after them.
        if (!wait_for_events("position-opened", positions)) host_road_fail("the positions did not open");
        const json open = host_->call("get_positions");
        if (!open.contains("ok") || open["ok"].size() != positions) host_road_fail("get_positions: " + open.dump());
        outbox_.close();
        connection_ = handed_.get_future().get();
        out_fd_ = host_->take_output(pending_);
    }
    ~HostRoad() {
        release_.set_value();
        host_.reset();
    }
    HostRoad(const HostRoad&) = delete;
    HostRoad& operator=(const HostRoad&) = delete;

    static std::string opened_frame(std::uint64_t id, const std::string& wallet) {
        stream_protocol::server::PositionOpened m;
        m.position_id = id;
        m.wallet_pubkey = wallet;
        m.mint = "7GCihgDB8fe6KNjn2MYtkzZcRjQy3t9GHdC8uHYmW2hr";
        m.token_account = "TokenAccount" + std::to_string(id);
        m.tokens = 1234567890123;
        m.entry_quote_units = 250000000;
        m.token_symbol = "BENCH";
        m.token_decimals = 6;
        return stream_protocol::encode_server_message(stream_protocol::ServerMessage(m));
    }
    std::string opened_frame(std::uint64_t id) const { return opened_frame(id, wallet_); }

    // Writes one frame to the host's socket.
    void send(const std::string& frame) {
        if (!connection_->send_text(frame)) host_road_fail("the frame was not sent");
    }

    // Reads the host's output up to its next whole line, which becomes the last line.
    const std::string& read_line() {
        std::size_t end = 0;
        while ((end = pending_.find('\n')) == std::string::npos) {
            char buf[4096];
            const ssize_t got = ::read(out_fd_, buf, sizeof buf);
            if (got <= 0) host_road_fail("the host's output ended");
            pending_.append(buf, static_cast<std::size_t>(got));
        }
        last_line_.assign(pending_, 0, end);
        pending_.erase(0, end + 1);
        return last_line_;
    }
    // Reads lines until one starts with `head`; answers how many came before it.
    std::size_t read_line_starting(const std::string& head) {
        std::size_t before = 0;
        while (read_line().compare(0, head.size(), head) != 0) ++before;
        return before;
    }
    const std::string& last_line() const { return last_line_; }

    pid_t host_pid() const { return host_->pid(); }
    const std::string& wallet() const { return wallet_; }

private:
    // Waits until the host has printed `n` lines of the event.
    bool wait_for_events(const std::string& event, std::size_t n) {
        while (true) {
            std::size_t found = 0;
            const auto lines = host_->lines();
            for (const auto& l : lines) {
                const auto j = nlohmann::json::parse(l, nullptr, false);
                if (j.is_object() && j.value("event", "") == event) ++found;
            }
            if (found >= n) return true;
            if (!host_->wait_for_lines(lines.size() + 1)) return false;
        }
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
    std::string wallet_;
    std::unique_ptr<test::HeadlessProcess> host_;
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
            host_road_fail("the wake floor cannot listen");
        }
        sender_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (sender_ < 0 || ::connect(sender_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            host_road_fail("the wake floor cannot connect");
        }
        const int receiver = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        int line[2];
        if (receiver < 0 || ::pipe2(line, O_CLOEXEC) != 0) host_road_fail("the wake floor cannot accept");
        ::close(listener);
        pid_ = ::fork();
        if (pid_ < 0) host_road_fail("the wake floor cannot fork");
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

    // Sends the frame `n` times, each after the line of the one before and at the pacer's moment; answers the
    // child's CPU time per frame.
    double frames(const std::string& frame, int n, Pacer& pacer) {
        const double t0 = process_cpu_ns(pid_);
        for (int i = 0; i < n; ++i) {
            pacer.wait();
            if (::send(sender_, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
                host_road_fail("the wake floor's frame was not sent");
            }
            char buf[256];
            ssize_t got = 0;
            do {
                got = ::read(lines_, buf, sizeof buf);
                if (got <= 0) host_road_fail("the wake floor wrote no line");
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
        if (sched_getaffinity(0, sizeof before_, &before_) != 0) host_road_fail("cannot read the processor affinity");
        cpu_set_t one;
        CPU_ZERO(&one);
        const int cpu = sched_getcpu();
        CPU_SET(cpu < 0 ? 0 : cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) host_road_fail("cannot keep to one processor");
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

}  // namespace quindarex::bench
