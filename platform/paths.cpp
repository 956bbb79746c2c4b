/*
 * Finds per-user folders and the program's own folder from the environment, the password database
 * and /proc. A folder that cannot be determined comes back as an empty optional.
 */
#include "platform/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quindarex::platform {

std::optional<std::filesystem::path> home_dir() {
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h);
    // Backs the strings that pw points to, so the path is built before it goes out of scope.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* res = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir && *res->pw_dir) {
        return std::filesystem::path(res->pw_dir);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> app_support_dir() {
#ifdef __APPLE__
    auto home = home_dir();
    if (!home) return std::nullopt;
    return *home / "Library" / "Application Support";
#else
    // A relative value is ignored, as the XDG base directory specification asks, and the home
    // folder is used.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && x[0] == '/') return std::filesystem::path(x);
    auto home = home_dir();
    if (!home) return std::nullopt;
    return *home / ".local" / "share";
#endif
}

std::optional<std::filesystem::path> exe_dir() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p.parent_path();
}

}  // namespace quindarex::platform
