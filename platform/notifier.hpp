#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/paths.hpp"
#include "platform/spawn.hpp"

namespace quindarex::platform {

// One notification as the desktop's notification service receives it.
struct NativeNotification {
    std::string identifier;
    std::string title;
    std::string body;
    // The sound file the notification asks for; none means the system's default notification sound.
    std::optional<std::string> sound_file;
};

// The desktop's notification service and the few system facilities that notifications and sounds use.
// The defaults of the non-abstract members reach the real system; a test double replaces them.
class Notifier {
public:
    virtual ~Notifier() = default;

    // Whether the notification service can be used directly (when not, notifications go through a helper program).
    virtual bool has_native() = 0;
    // Asks for permission to show notifications; `done` runs later on any thread with the answer or an error text.
    virtual void request_authorization(std::function<void(Result<bool>)> done) = 0;
    // Shows a notification; `done` runs later on any thread, with an error text when the service refused it.
    virtual void post(NativeNotification n, std::function<void(Result<void>)> done) = 0;
    // Asks for the authorization status code (0 not determined, 1 denied, 2 authorized, 3 provisional, others
    // unknown); `done` runs later on any thread, or never when the service does not answer.
    virtual void authorization_status(std::function<void(int)> done) = 0;

    // The folder of bundled resources, when the program runs from an installation that has one.
    virtual std::optional<std::filesystem::path> resource_dir() { return std::nullopt; }
    virtual std::optional<std::filesystem::path> executable_dir() { return exe_dir(); }
    // Starts a helper program with an argument vector (never a shell) and does not wait for it.
    virtual Result<void> spawn(const std::vector<std::string>& argv) { return spawn_detached(argv); }
    // One diagnostic line for standard error, with its newline.
    virtual void log(std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
};

}  // namespace quindarex::platform
