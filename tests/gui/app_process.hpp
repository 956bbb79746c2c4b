#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quindarex::test {

// A program started with extra environment entries; its standard output and error are collected line by line.
class AppProcess {
public:
    AppProcess(const std::string& program, const std::vector<std::string>& env);
    // The program is argv[0], started with the further arguments.
    AppProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Waits for an output line that contains `text`.
    bool wait_for_line(const std::string& text, std::chrono::milliseconds timeout);
    // The exit status once the program ended within the timeout (-1 when killed by a signal).
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    bool running();
    std::string output();

private:
    void reader(int fd);

    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
    std::optional<int> status_;
};

// Runs a program to its end and answers its exit status.
int run_program(const std::vector<std::string>& argv);

}  // namespace quindarex::test
