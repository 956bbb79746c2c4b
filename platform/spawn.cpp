#include "platform/spawn.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace quindarex::platform {

Result<void> spawn_detached(const std::vector<std::string>& argv) {
    if (argv.empty()) return err("empty command");
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) return err(std::strerror(rc));
    // Reap the child in the background so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return ok();
}

}  // namespace quindarex::platform
