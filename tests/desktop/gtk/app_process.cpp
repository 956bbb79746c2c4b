/*
 * Starts a child program through posix_spawn, gathers what it prints line by line, and lets a test
 * wait for text, feed its input and collect its exit status. A background thread per captured pipe
 * appends finished lines under one mutex and wakes the waiting callers through one condition
 * variable. The exit status is found by polling instead, and kept once known. The free functions
 * at the end build a private environment for the desktop app and run short helper programs to
 * their end.
 */
#include "tests/desktop/gtk/app_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace quindarex::test {

namespace {

// Keys each entry by the text before its '=', so a name occurs once: HOME=/root followed by an
// extra HOME=/tmp/h leaves only HOME=/tmp/h. The extra entries must go in last to win.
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

// The pointers lead into the strings of `v`, which must stay alive and unchanged until the spawn
// call returns. The closing null marks the end of the list, as argv and envp require.
std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

AppProcess::AppProcess(const std::string& program, const std::vector<std::string>& env)
    : AppProcess(std::vector<std::string>{program}, env) {}

AppProcess::AppProcess(const std::vector<std::string>& args, const std::vector<std::string>& env, Streams streams) {
    // An empty list throws here, before any pipe is open.
    const std::string& program = args.at(0);
    const bool separate = streams == Streams::Separate;
    // Output, then (separate streams only) standard output and standard input.
    int out[2], std_out[2] = {-1, -1}, std_in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (separate && (pipe2(std_out, O_CLOEXEC) != 0 || pipe2(std_in, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (separate) {
        // O_CLOEXEC closes the pipe's own descriptors in the child at exec; the copies made by
        // dup2 lack that flag and stay open.
        posix_spawn_file_actions_adddup2(&actions, std_in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, std_out[1], 1);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<std::string> argv_s = args;
    auto envs = merged_env(env);
    auto argv = c_strings(argv_s);
    auto envp = c_strings(envs);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its copies of the child's ends. With a write end still open here, the
    // reader would never see end of file and its join would hang.
    close(out[1]);
    if (separate) {
        close(std_out[1]);
        close(std_in[0]);
        input_fd_ = std_in[1];
    }
    if (rc != 0) {
        close(out[0]);
        if (separate) {
            close(std_out[0]);
            close(input_fd_);
            input_fd_ = -1;
        }
        // posix_spawn returns the error number itself, so the message comes from `rc` and not from
        // errno.
        throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));
    }
    // Threads start only after the last throw above, since unwinding over a joinable std::thread
    // member would terminate the test process.
    reader_ = std::thread([this, fd = out[0]] { reader(fd, lines_); });
    if (separate) stdout_reader_ = std::thread([this, fd = std_out[0]] { reader(fd, stdout_lines_); });
}

AppProcess::~AppProcess() {
    // Closed first, so that a program reading its input to the end can finish. The joins come last
    // because the readers run until end of file.
    if (input_fd_ >= 0) close(input_fd_);
    if (running()) {
        kill(pid_, SIGTERM);
        if (!wait_exit(std::chrono::seconds(5))) {
            kill(pid_, SIGKILL);
            wait_exit(std::chrono::seconds(5));
        }
    }
    if (reader_.joinable()) reader_.join();
    if (stdout_reader_.joinable()) stdout_reader_.join();
}

void AppProcess::reader(int fd, std::vector<std::string>& into) {
    std::string partial;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        partial.append(buf, static_cast<std::size_t>(n));
        std::size_t pos;
        // One read may hold several lines or part of one: "ab\ncd" stores "ab" and keeps "cd"
        // until its newline arrives.
        while ((pos = partial.find('\n')) != std::string::npos) {
            std::lock_guard lk(m_);
            into.push_back(partial.substr(0, pos));
            partial.erase(0, pos + 1);
            cv_.notify_all();
        }
    }
    close(fd);
}

bool AppProcess::wait_for_line(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock lk(m_);
    // Lines are not consumed, so one that arrived before the call also counts, even with a zero
    // timeout.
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
            std::lock_guard lk(m_);
            // waitpid reports an ended child only once, so later calls must answer from the stored
            // status.
            if (status_) return status_;
        }
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            std::lock_guard lk(m_);
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            return status_;
        }
        // Checked after waitpid, so a zero timeout still makes one attempt; running() relies on
        // this.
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

bool AppProcess::write_input(const std::string& text) {
    if (input_fd_ < 0) return false;
    // A program that ended fails the write instead of ending the test.
    signal(SIGPIPE, SIG_IGN);
    // A pipe may accept only part of the text: if 4 of 10 bytes go through, the next round sends
    // the remaining 6.
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(input_fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> AppProcess::take_stdout_line(const std::function<bool(const std::string&)>& match,
                                                        std::chrono::milliseconds timeout) {
    std::unique_lock lk(m_);
    std::optional<std::string> found;
    // `match` runs with the mutex held, so it must not call this object's locking methods. Lines
    // it rejects stay queued in order for later calls.
    cv_.wait_for(lk, timeout, [&] {
        for (auto it = stdout_lines_.begin(); it != stdout_lines_.end(); ++it) {
            if (!match(*it)) continue;
            found = std::move(*it);
            stdout_lines_.erase(it);
            return true;
        }
        return false;
    });
    return found;
}

std::vector<std::string> desktop_environment(const std::filesystem::path& home) {
    return {"HOME=" + home.string(),
            "XDG_DATA_HOME=" + (home / ".local/share").string(),
            "XDG_RUNTIME_DIR=" + home.string(),
            "G_MESSAGES_DEBUG=quindarex",
            "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "XDG_CACHE_HOME=" + (home / ".cache").string()};
}

// `parameter` is an array in GVariant text form, such as [<'check_updates'>]; the default []
// passes none.
int activate_app_action(const std::string& action, const std::string& parameter) {
    return run_program({"gdbus", "call", "--session", "--dest", "io.quindarex.Quindarex", "--object-path",
                        "/io/quindarex/Quindarex", "--method", "org.gtk.Actions.Activate", action, parameter, "{}"});
}

// Looks the program up in PATH, unlike AppProcess, and waits without a time limit. A failed start
// and death by a signal both give -1.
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
