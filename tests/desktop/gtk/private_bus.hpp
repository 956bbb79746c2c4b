#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/desktop/gtk/app_process.hpp"

namespace quindarex::test {

// A session bus of the test's own, with nothing to activate: a keyring lookup of the app then fails at once instead
// of starting the desktop's Secret Service in the runner's home, and parallel test programs on the shared bus
// neither see the app nor are seen by it.
class PrivateBus {
public:
    // The bus's socket and configuration live in `dir`, which must outlive the bus.
    explicit PrivateBus(const std::filesystem::path& dir);
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the bus did not come up.
    const std::string& address() const { return address_; }
    // "DBUS_SESSION_BUS_ADDRESS=..." for a program's environment.
    std::string env_entry() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

private:
    std::unique_ptr<AppProcess> daemon_;
    std::string address_;
};

}  // namespace quindarex::test
