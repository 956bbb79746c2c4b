/*
 * Starts a dbus-daemon of its own from a configuration written into the given folder, then reads
 * the address it prints. The address stays empty if none appears in time, which is how callers
 * learn of a failed start.
 */
#include "tests/desktop/gtk/private_bus.hpp"

#include <fstream>
#include <sstream>

namespace quindarex::test {

using namespace std::chrono_literals;

PrivateBus::PrivateBus(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const auto config = dir / "session.conf";
    // No service folders: nothing is started on demand.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:dir="
                          << dir.string()
                          << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    // The configuration stream was a temporary, closed at the end of its statement, so the file is
    // complete before the daemon reads it. --nofork keeps the daemon in the process started here,
    // and --print-address=1 writes the address to standard output.
    daemon_ = std::make_unique<AppProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork",
                                 "--print-address=1"},
        std::vector<std::string>{});
    if (!daemon_->wait_for_line("unix:", 20s)) return;
    std::istringstream lines(daemon_->output());
    for (std::string line; std::getline(lines, line);) {
        // With unix:dir the daemon picks the socket's name itself, so the address must come from
        // its output.
        if (line.rfind("unix:", 0) == 0) {
            address_ = line;
            break;
        }
    }
}

}  // namespace quindarex::test
