/*
 * Front door of the error log: stamps each entry with the time, scrubs its message and hands it to
 * a store, by default the process's own. It also decides where that store's file lives.
 */
#include "error_log/error_log.hpp"

#include <sys/stat.h>

#include <chrono>

#include "error_log/store.hpp"
#include "platform/paths.hpp"

namespace quindarex::error_log {

namespace fs = std::filesystem;

fs::path log_path() {
    fs::path base = platform::app_support_dir().value_or(fs::path("."));
    fs::path dir = base / "io.quindarex.app";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(base, ec);
        // Owner-only: messages may still say more about the user's activity than others should read.
        ::mkdir(dir.c_str(), 0700);
    }
    // Returned even if the folder could not be created; the failure then shows up when the file is
    // used.
    return dir / "error-log.json";
}

Task<void> append(std::string source, std::string message, std::optional<std::string> code) {
    co_await append(log_store(), std::move(source), std::move(message), std::move(code));
}

Task<void> append(ErrorLogStore& log, std::string source, std::string message, std::optional<std::string> code) {
    using namespace std::chrono;
    auto since_epoch = system_clock::now().time_since_epoch();
    // A clock set before 1970 gives 0, since a negative count would wrap to a huge unsigned
    // number.
    std::uint64_t ms =
        since_epoch.count() < 0 ? 0 : static_cast<std::uint64_t>(duration_cast<milliseconds>(since_epoch).count());
    ErrorEntry e{ms, std::move(source), scrub(message), std::move(code)};
    co_await log.append(std::move(e));
}

Task<void> load_from_disk() { co_await log_store().load(); }

}  // namespace quindarex::error_log
