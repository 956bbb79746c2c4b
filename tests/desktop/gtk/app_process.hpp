#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quindarex::test {

// A program started with extra environment entries; its standard output and error are collected line by line.
class AppProcess {
public:
    // Merged: standard output and error together are the output lines, and standard input is empty.
    // Separate: the output lines are standard error's; standard output's lines wait for take_stdout_line, and
    // standard input is a pipe that write_input fills.
    enum class Streams { Merged, Separate };

    AppProcess(const std::string& program, const std::vector<std::string>& env);
    // The program is argv[0], started with the further arguments.
    AppProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               Streams streams = Streams::Merged);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Waits for an output line that contains `text`.
    bool wait_for_line(const std::string& text, std::chrono::milliseconds timeout);
    // The exit status once the program ended within the timeout (-1 when killed by a signal).
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    bool running();
    std::string output();

    // Separate streams only: writes to the program's standard input.
    bool write_input(const std::string& text);
    // Separate streams only: removes and answers the first standard output line that `match` accepts.
    std::optional<std::string> take_stdout_line(const std::function<bool(const std::string&)>& match,
                                                std::chrono::milliseconds timeout);

private:
    void reader(int fd, std::vector<std::string>& into);

    pid_t pid_ = -1;
    int input_fd_ = -1;
    std::thread reader_;
    std::thread stdout_reader_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
    std::vector<std::string> stdout_lines_;
    std::optional<int> status_;
};

// The environment entries that give the desktop app a HOME of its own, with every XDG folder inside it and the
// app's debug log on.
std::vector<std::string> desktop_environment(const std::filesystem::path& home);

// Asks the running desktop app to run one of its menu actions ("quit", "close-window", ...), as its menu bar would;
// answers gdbus's exit status.
int activate_app_action(const std::string& action, const std::string& parameter = "[]");

// Tries `f` every 10 ms until it holds or the time runs out; answers its last result. The tries are cheap next to
// what they wait for, and a wait ends close to the moment it could.
template <class F>
bool eventually(F f, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f();
}

// Runs a program to its end and answers its exit status.
int run_program(const std::vector<std::string>& argv);

}  // namespace quindarex::test
