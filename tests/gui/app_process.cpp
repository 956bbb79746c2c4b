/*
 * Starts a child program with its output going into a pipe, and runs a child to its end without
 * capturing anything. For a captured child, a reader thread splits the pipe's bytes into `lines_`
 * while the test's thread waits for a text or for the exit. `m_` guards both `lines_` and
 * `status_`. The exit is collected in `wait_exit` alone, which `running` and the destructor also
 * go through.
 */
#include "tests/gui/app_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace quindarex::test {

namespace {

// Keyed by variable name, so an entry of `extra` replaces the inherited one and a later duplicate
// wins: "HOME=/tmp/x" removes the caller's HOME instead of standing beside it.
std::vector<std::string> merged_env(const std::vector<std::string>& extra) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s(*e);
        env[s.substr(0, s.find('='))] = s;
    }
    for (const auto& s : extra) env[s.substr(0, s.find('='))] = s;
    std::vector<std::string> out;
    for (auto& [k, v] : env) out.push_back(v);
    return out;
}

// The pointers lead into the strings of `v`, which must stay alive and unchanged while the result
// is in use. The closing null is the end mark that the spawn calls need.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

AppProcess::AppProcess(const std::string& program, const std::vector<std::string>& env)
    : AppProcess(std::vector<std::string>{program}, env) {}

AppProcess::AppProcess(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    // An empty list throws here, before any descriptor is open.
    const std::string& program = args.at(0);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> argv_s = args;
    auto envs = merged_env(env);
    auto argv = c_strings(argv_s);
    auto envp = c_strings(envs);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the reader would never see the end of the output
    // and the join in the destructor would hang.
    close(fds[1]);
    // posix_spawn returns the error number itself, hence strerror(rc) and not errno.
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));
    }
    reader_ = std::thread([this, fd = fds[0]] { reader(fd); });
}

AppProcess::~AppProcess() {
    if (running()) {
        kill(pid_, SIGTERM);
        if (!wait_exit(std::chrono::seconds(5))) {
            kill(pid_, SIGKILL);
            wait_exit(std::chrono::seconds(5));
        }
    }
    // The join comes after the child's end, because the reader stops only when the pipe's write
    // end is closed.
    if (reader_.joinable()) reader_.join();
}

// Owns `fd` and closes it at the end. Text after the last newline waits in `partial`: "ab\ncd"
// adds "ab" and keeps "cd" for the next read.
void AppProcess::reader(int fd) {
    std::string partial;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        partial.append(buf, static_cast<std::size_t>(n));
        std::size_t pos;
        while ((pos = partial.find('\n')) != std::string::npos) {
            std::lock_guard lk(m_);
            lines_.push_back(partial.substr(0, pos));
            partial.erase(0, pos + 1);
            cv_.notify_all();
        }
    }
    close(fd);
}

bool AppProcess::wait_for_line(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock lk(m_);
    // Searches from the first line each time, so a line that came before the call counts too, and
    // a timeout of zero just checks what has been collected.
    return cv_.wait_for(lk, timeout, [&] {
        for (const auto& l : lines_) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    });
}

std::optional<int> AppProcess::wait_exit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            // A child can be reaped only once, so the stored status answers later calls.
            std::lock_guard lk(m_);
            if (status_) return status_;
        }
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            std::lock_guard lk(m_);
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            return status_;
        }
        // Tested after the poll, so a zero timeout still makes one check.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool AppProcess::running() { return !wait_exit(std::chrono::milliseconds(0)).has_value(); }

std::string AppProcess::output() {
    std::lock_guard lk(m_);
    std::string out;
    for (const auto& l : lines_) out += l + "\n";
    return out;
}

// Looks the program up in PATH and waits without a time limit. Answers -1 both when the start
// fails and when a signal ended the program.
int run_program(const std::vector<std::string>& argv) {
    std::vector<std::string> a = argv;
    auto args = c_strings(a);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace quindarex::test
