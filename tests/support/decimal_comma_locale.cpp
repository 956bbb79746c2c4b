/*
 * Tries to make the locale kName loadable, generating it in a temporary directory when the system
 * has none, and leaves the process in the C locale either way.
 */
#include "tests/support/decimal_comma_locale.hpp"

#include <unistd.h>

#include <clocale>
#include <cstdlib>

namespace quindarex::test {

DecimalCommaLocale::DecimalCommaLocale() {
    if (std::setlocale(LC_ALL, kName)) {
        std::setlocale(LC_ALL, "C");
        return;
    }
    // The process id keeps parallel test processes apart. A non-empty dir_ also tells the
    // destructor and env() that the directory is in use.
    dir_ = std::filesystem::temp_directory_path() / ("qx-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir_ / kName).string() + "' >/dev/null 2>&1";
    // localedef warns on some sources yet writes a usable locale; what counts is whether it loads.
    (void)std::system(cmd.c_str());
    ::setenv("LOCPATH", dir_.c_str(), 1);
    if (!std::setlocale(LC_ALL, kName)) {
        problem_ = "cannot generate de_DE.UTF-8 with localedef (Debian package locales)";
    }
    std::setlocale(LC_ALL, "C");
}

DecimalCommaLocale::~DecimalCommaLocale() {
    if (dir_.empty()) return;
    ::unsetenv("LOCPATH");
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

std::vector<std::string> DecimalCommaLocale::env() const {
    std::vector<std::string> e = {std::string("LANG=") + kName, std::string("LC_ALL=") + kName};
    if (!dir_.empty()) e.push_back("LOCPATH=" + dir_.string());
    return e;
}

}  // namespace quindarex::test
