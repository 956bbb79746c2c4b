/*
 * Runs the host binary with pipes on its stdin and stdout and turns its output into something
 * tests can wait for. Requests go out on the caller's thread; a reader thread splits the output
 * into lines, files answers by id and signals cv_. The mutex m_ guards what the two sides share:
 * lines_, answers_, partial_ and eof_. Closing stdin is the signal to end, after which finish
 * collects the exit status.
 */
#include "tests/support/headless_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quindarex::test {

HeadlessProcess::HeadlessProcess(std::vector<std::string> env) {
    // Close-on-exec keeps the original pipe ends out of the child, which gets just the dup2
    // copies. If it inherited the write end of its own stdin, closing ours would never give it an
    // end of input.
    int in_pipe[2];
    int out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(stop_, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }

    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An inherited entry is dropped when env names the same variable: with "LANG=C" inherited
        // and "LANG=de_DE.UTF-8" passed in, only the second reaches the child.
        for (const auto& o : env) {
            if (o.substr(0, o.find('=')) == name) replaced = true;
        }
        if (!replaced) envs.push_back(entry);
    }
    for (const auto& o : env) envs.push_back(o);
    std::vector<char*> envp;
    // These pointers refer into the strings of envs, which must not change from here until the
    // spawn.
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    std::string bin = QX_HEADLESS_BIN;
    char* argv[] = {bin.data(), nullptr};
    int rc = posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(in_pipe[0]);
    // With our copy of the write end closed, the reader sees the end of output once the child's
    // side is gone.
    close(out_pipe[1]);
    if (rc != 0) throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));
    in_fd_ = in_pipe[1];
    out_fd_ = out_pipe[0];
    reader_ = std::thread([this] { reader(); });
}

HeadlessProcess::~HeadlessProcess() {
    if (in_fd_ >= 0) close(in_fd_);
    in_fd_ = -1;
    // A host that does not end within 20 seconds of losing its stdin is killed and reaped. This
    // comes before the join, because the reader runs until the output ends, and out_fd_ is closed
    // only after the reader is done with it.
    if (!status_ && pid_ > 0) {
        if (finish(std::chrono::seconds(20)) == -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (reader_.joinable()) reader_.join();
    if (out_fd_ >= 0) close(out_fd_);
    for (int fd : stop_) {
        if (fd >= 0) close(fd);
    }
}

int HeadlessProcess::take_output(std::string& partial) {
    // On a second call the reader is already joined, so the same descriptor comes back with an
    // empty partial.
    if (reader_.joinable()) {
        const char stop = 1;
        if (write(stop_[1], &stop, 1) != 1) throw std::runtime_error("cannot stop the reader");
        reader_.join();
    }
    std::lock_guard lk(m_);
    partial = std::move(partial_);
    partial_.clear();
    return out_fd_;
}

void HeadlessProcess::reader() {
    std::string buf;
    char chunk[4096];
    while (true) {
        pollfd ready[2] = {{out_fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Tested before the output, so once a stop is seen nothing more is read from the pipe.
        if (ready[1].revents != 0) {
            // Handed over: what is still in the pipe is the new reader's.
            std::lock_guard lk(m_);
            partial_ = std::move(buf);
            return;
        }
        ssize_t n = read(out_fd_, chunk, sizeof chunk);
        if (n <= 0) break;
        buf.append(chunk, static_cast<std::size_t>(n));
        std::size_t pos;
        // One chunk can hold several lines or part of one: "a\nb" yields the line "a" and leaves
        // "b" in buf for the next read.
        while ((pos = buf.find('\n')) != std::string::npos) {
            std::string line = buf.substr(0, pos);
            buf.erase(0, pos + 1);
            std::lock_guard lk(m_);
            lines_.push_back(line);
            // Only an answer has an "id" member; an event line is not parsed here at all.
            if (line.find("\"id\":") != std::string::npos) {
                // The false turns exceptions off: malformed text gives a value that is not an
                // object and is kept in lines_ only.
                auto j = nlohmann::json::parse(line, nullptr, false);
                if (j.is_object() && j.contains("id") && j["id"].is_number_integer()) {
                    answers_[j["id"].get<std::int64_t>()] = line;
                }
            }
            cv_.notify_all();
        }
    }
    std::lock_guard lk(m_);
    // Wakes waiters whose answer or line can no longer come. The handover path returns earlier and
    // leaves eof_ false.
    eof_ = true;
    cv_.notify_all();
}

void HeadlessProcess::send_line(const std::string& line) {
    std::string l = line + "\n";
    std::size_t done = 0;
    while (done < l.size()) {
        // A pipe may take only part of the line, so the rest is written in further rounds.
        ssize_t n = write(in_fd_, l.data() + done, l.size() - done);
        if (n <= 0) throw std::runtime_error("write to host failed");
        done += static_cast<std::size_t>(n);
    }
}

std::int64_t HeadlessProcess::send(const std::string& cmd, const nlohmann::json& args) {
    std::int64_t id = next_id_++;
    nlohmann::json req = {{"id", id}, {"cmd", cmd}, {"args", args}};
    send_line(req.dump());
    return id;
}

std::optional<std::string> HeadlessProcess::wait_answer_text(std::int64_t id, std::chrono::milliseconds timeout) {
    std::unique_lock lk(m_);
    bool got = cv_.wait_for(lk, timeout, [&] { return answers_.count(id) > 0 || eof_; });
    // The wait also ends at the end of output, so the answer itself is looked up again. It stays
    // in the map and can be asked for more than once.
    if (!got || !answers_.count(id)) return std::nullopt;
    return answers_[id];
}

std::optional<nlohmann::json> HeadlessProcess::wait_answer(std::int64_t id, std::chrono::milliseconds timeout) {
    auto t = wait_answer_text(id, timeout);
    if (!t) return std::nullopt;
    return nlohmann::json::parse(*t);
}

nlohmann::json HeadlessProcess::call(const std::string& cmd, const nlohmann::json& args) {
    auto a = wait_answer(send(cmd, args));
    if (!a) throw std::runtime_error("no answer to " + cmd);
    return *a;
}

std::vector<std::string> HeadlessProcess::lines() {
    std::lock_guard lk(m_);
    return lines_;
}

std::size_t HeadlessProcess::line_count() {
    std::lock_guard lk(m_);
    return lines_.size();
}

bool HeadlessProcess::wait_for_lines(std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lk(m_);
    // Output that ended with enough lines still counts as success.
    return cv_.wait_for(lk, timeout, [&] { return lines_.size() >= n || eof_; }) && lines_.size() >= n;
}

int HeadlessProcess::finish(std::chrono::milliseconds timeout) {
    // A child can be reaped only once, so later calls answer from the stored status.
    if (status_) return *status_;
    if (in_fd_ >= 0) {
        close(in_fd_);
        in_fd_ = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            // Death by a signal is reported the way shells do: SIGKILL, number 9, gives 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return *status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

}  // namespace quindarex::test
