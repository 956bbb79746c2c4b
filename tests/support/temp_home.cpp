/*
 * Points HOME and XDG_DATA_HOME at a new temporary directory, then restores both and deletes the
 * tree. The environment belongs to the whole process, so overlapping objects must be destroyed in
 * reverse order.
 */
#include "tests/support/temp_home.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quindarex::test {

TempHome::TempHome() {
    // mkdtemp replaces the six X characters in place, hence the writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "qx-home-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    if (const char* h = std::getenv("HOME")) {
        // The flag tells an empty HOME from an unset one.
        had_home_ = true;
        old_home_ = h;
    }
    if (const char* x = std::getenv("XDG_DATA_HOME")) {
        had_xdg_ = true;
        old_xdg_ = x;
    }
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ / ".local" / "share").c_str(), 1);
}

TempHome::~TempHome() {
    if (had_home_) {
        setenv("HOME", old_home_.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    if (had_xdg_) {
        setenv("XDG_DATA_HOME", old_xdg_.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    std::error_code ec;
    // Lets removal succeed after a test has taken away the directory's own permissions; errors go
    // into ec because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An absolute rel would replace path_ and write outside the temporary home.
void TempHome::write(const std::filesystem::path& rel, const std::string& text) const { write_file(path_ / rel, text); }

std::string TempHome::read(const std::filesystem::path& rel) const { return read_file(path_ / rel); }

}  // namespace quindarex::test
