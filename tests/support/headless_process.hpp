#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quindarex::test {

// The headless host as a child process, driven through its JSON lines.
class HeadlessProcess {
public:
    // Extra environment entries ("NAME=value") are added to (or replace those of) the current environment.
    explicit HeadlessProcess(std::vector<std::string> env = {});
    ~HeadlessProcess();
    HeadlessProcess(const HeadlessProcess&) = delete;
    HeadlessProcess& operator=(const HeadlessProcess&) = delete;

    // Sends one raw line.
    void send_line(const std::string& line);
    // Sends {"id":N,"cmd":cmd,"args":args} and answers N.
    std::int64_t send(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object());
    // The answer line with that id, parsed (keys sorted), or nullopt after the timeout.
    std::optional<nlohmann::json> wait_answer(std::int64_t id,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The raw text of that answer line.
    std::optional<std::string> wait_answer_text(std::int64_t id,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // send + wait_answer.
    nlohmann::json call(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object());
    // Every line printed so far.
    std::vector<std::string> lines();
    // How many lines it has printed so far (without copying them).
    std::size_t line_count();
    // Waits until the host has printed `n` lines in all; false after the timeout or once its output ended.
    bool wait_for_lines(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The host's process id, for reading what it spends.
    pid_t pid() const { return pid_; }
    // Stops collecting the host's output and hands it over: the caller then reads the lines from the returned
    // descriptor itself, on its own thread (a benchmark, so that no thread of this class stands between the host
    // and it). The descriptor stays this object's to close. Output read but not yet a whole line goes to `partial`.
    int take_output(std::string& partial);
    // Closes stdin and waits for the exit status (-1 after the timeout).
    int finish(std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    void reader();

    pid_t pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    // Written once to stop the reader (take_output).
    int stop_[2] = {-1, -1};
    std::string partial_;
    std::int64_t next_id_ = 1;
    std::thread reader_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
    std::map<std::int64_t, std::string> answers_;
    bool eof_ = false;
    std::optional<int> status_;
};

}  // namespace quindarex::test
