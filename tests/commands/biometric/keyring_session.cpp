/*
 * Sets up a throwaway gnome-keyring daemon on the session bus, with its home in a temporary
 * folder, and takes it down again. start() returns an empty string when the keyring is usable and
 * otherwise the reason it is not. It first checks that the bus is reachable, the daemon is
 * installed and the service name is free, then launches the daemon unlocked, waits for the name,
 * and runs the program again with --start to finish the setup. stop() relies on daemon_ and home_
 * to know what there is to clean up.
 */
#include "tests/commands/biometric/keyring_session.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace quindarex::test {

namespace {

// Has to be a full path, because posix_spawn() does not search PATH.
constexpr const char* kDaemon = "/usr/bin/gnome-keyring-daemon";

// Asks the bus itself, which does not start a service as a side effect. A missing bus, an error or
// no reply within 5000 ms all count as not owned.
bool secrets_name_owned() {
    GError* e = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    if (!bus) {
        if (e) g_error_free(e);
        return false;
    }
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &e);
    bool owned = false;
    if (reply) {
        // g_variant_get() writes a gboolean, which is as wide as an int, so a C++ bool must not be
        // passed to it directly.
        gboolean b = FALSE;
        g_variant_get(reply, "(b)", &b);
        owned = b;
        g_variant_unref(reply);
    }
    if (e) g_error_free(e);
    g_object_unref(bus);
    return owned;
}

bool session_bus_reachable() {
    GError* e = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e);
    if (e) g_error_free(e);
    if (!bus) return false;
    g_object_unref(bus);
    return true;
}

std::vector<std::string> environment_with(const std::filesystem::path& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Old values are dropped so that each name occurs once in the new environment. The "="
        // belongs to the prefix: HOME=/a is dropped, while a variable such as HOMEPAGE is kept.
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_DATA_HOME=" + (home / ".local" / "share").string());
    return env;
}

// Spawns the daemon with the given arguments; its stdin and stdout become pipes.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int& in_fd, int& out_fd) {
    int in_pipe[2], out_pipe[2];
    // O_CLOEXEC keeps the original pipe ends out of the child, while the copies made by dup2 on 0
    // and 1 stay open. Otherwise the child would hold the write end of its own stdin and never see
    // it close.
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return -1;
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return -1;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv, envp;
    // These pointers lead into the strings of a and e, so neither vector may change until
    // posix_spawn() has returned.
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The child's ends are closed here, or reading out_fd would never report end of file after the
    // child exits.
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (rc != 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        return -1;
    }
    // Set only on success, and from then on the caller has to close both.
    in_fd = in_pipe[1];
    out_fd = out_pipe[0];
    return pid;
}

// Reads until a newline or the deadline.
std::string read_line(int fd, std::chrono::milliseconds timeout) {
    // Reads one byte at a time so that nothing after the newline is taken from the next call. At
    // the deadline or end of file it returns what it has, so an empty result can mean a blank
    // line, a closed pipe or silence.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        // The remaining time rounds down and may reach zero or less, and poll() takes a negative
        // timeout as no limit, so at least 1 ms is passed.
        if (poll(&p, 1, std::max(left, 1)) <= 0) continue;
        char c;
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line.push_back(c);
    }
    return line;
}

}  // namespace

std::string KeyringSession::start() {
    // The variable is required as well, because GLib can find a session bus by other means when it
    // is unset.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !session_bus_reachable()) return "no session bus";
    if (access(kDaemon, X_OK) != 0) return "gnome-keyring-daemon is not installed";
    if (secrets_name_owned()) return "a Secret Service already runs on this bus; its keyring is left alone";

    std::string tmpl = (std::filesystem::temp_directory_path() / "qx-keyring-XXXXXX").string();
    // mkdtemp() replaces the X characters inside tmpl, so the real folder name is known only after
    // this call.
    if (!mkdtemp(tmpl.data())) return "mkdtemp failed";
    // home_ and daemon_ are set as soon as each exists, so after a later failure stop() still
    // knows what to remove.
    home_ = tmpl;
    auto env = environment_with(home_);

    // The login collection exists only once the daemon was unlocked with a password and then started.
    int in_fd = -1, out_fd = -1;
    // --foreground keeps the daemon in this very process, so the pid stored here is the one stop()
    // signals and waits for.
    daemon_ = spawn({kDaemon, "--foreground", "--unlock", "--components=secrets"}, env, in_fd, out_fd);
    if (daemon_ < 0) return "gnome-keyring-daemon could not be started";
    (void)!write(in_fd, "test\n", 5);
    close(in_fd);
    std::string first = read_line(out_fd, std::chrono::seconds(10));
    close(out_fd);
    if (first.rfind("GNOME_KEYRING_CONTROL=", 0) != 0) return "gnome-keyring-daemon printed no control socket";
    // The daemon prints its control line before it listens; a "--start" too early launches a second,
    // locked daemon that then takes the bus name.
    for (int i = 0; i < 500 && !secrets_name_owned(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop also ends when its 500 tries of 10 ms, about 5 seconds, are used up, so the name is
    // checked once more.
    if (!secrets_name_owned()) return "the private Secret Service did not appear on the bus";

    pid_t starter = spawn({kDaemon, "--start", "--components=secrets"}, env, in_fd, out_fd);
    if (starter < 0) return "gnome-keyring-daemon --start failed";
    close(in_fd);
    // The first line may take 10 seconds and each later one 2; the loop ends at the first empty
    // result.
    for (std::string line = read_line(out_fd, std::chrono::seconds(10)); !line.empty();
         line = read_line(out_fd, std::chrono::seconds(2))) {
        auto eq = line.find('=');
        // Splits at the first "=", so A=b=c sets A to b=c. The values replace existing ones in
        // this process, and processes started later with its environment inherit them.
        if (eq != std::string::npos) setenv(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), 1);
    }
    close(out_fd);
    waitpid(starter, nullptr, 0);

    for (int i = 0; i < 500 && !secrets_name_owned(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!secrets_name_owned()) return "the private Secret Service did not appear on the bus";
    return {};
}

// Does nothing on a second call, since both members are reset. The check for a positive pid is
// essential: kill() with -1 would signal every process it is allowed to reach.
void KeyringSession::stop() {
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        // Waits for the daemon to end before its home is deleted, so it cannot write there during
        // the removal.
        waitpid(daemon_, nullptr, 0);
        daemon_ = -1;
    }
    if (!home_.empty()) {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing.
        std::filesystem::remove_all(home_, ec);
        home_.clear();
    }
}

}  // namespace quindarex::test
