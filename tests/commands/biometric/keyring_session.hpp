#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quindarex::test {

// A private Secret Service (gnome-keyring) on the current session bus, for the lifetime of a test program.
// It refuses to start beside a Secret Service that already runs there, so no real keyring is touched.
class KeyringSession {
public:
    // Empty on success, else why the keychain tests must be skipped.
    std::string start();
    void stop();
    ~KeyringSession() { stop(); }

private:
    pid_t daemon_ = -1;
    std::filesystem::path home_;
};

}  // namespace quindarex::test
