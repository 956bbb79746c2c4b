#include "platform/spawn.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace quindarex::platform {

namespace {

// Starts the program with these arguments, no shell between; 0 or the spawn's error number. A program that
// cannot be executed fails here: the spawn waits for the child's exec.
int start_child(const std::vector<std::string>& argv, pid_t& pid) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
}

}  // namespace

Result<void> spawn_detached(const std::vector<std::string>& argv) {
    if (argv.empty()) return err("empty command");
    pid_t pid = 0;
    int rc = start_child(argv, pid);
    if (rc != 0) return err(std::strerror(rc));
    // Reap the child in the background so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return ok();
}

void spawn_reporting(const std::vector<std::string>& argv, std::chrono::milliseconds patience,
                     std::function<void(Result<void>)> done) {
    if (argv.empty()) return done(err("empty command"));
    pid_t pid = 0;
    int rc = start_child(argv, pid);
    if (rc != 0) return done(err(argv[0] + " could not be started: " + std::strerror(rc)));
    std::thread([pid, program = argv[0], patience, done = std::move(done)] {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        int status = 0;
        for (;;) {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) break;
            if (r < 0 && errno != EINTR) return done(ok());
            if (std::chrono::steady_clock::now() >= deadline) {
                done(ok());
                // Reaped whenever it ends, so that it leaves no zombie.
                waitpid(pid, &status, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return done(ok());
        if (WIFEXITED(status)) {
            return done(err(program + " failed with exit status " + std::to_string(WEXITSTATUS(status))));
        }
        done(err(program + " was ended by signal " + std::to_string(WTERMSIG(status))));
    }).detach();
}

}  // namespace quindarex::platform
