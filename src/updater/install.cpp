/*
 * Replaces an installed program folder with the contents of an update package. The archive is
 * written to a file beside the program, tar unpacks it into a staging folder, and that folder is
 * checked and flushed before one rename exchanges it with the installed one. Both leftovers sit in
 * the program's parent folder, because a rename cannot cross file systems. The installed folder is
 * not touched before the exchange, so a failure up to then needs no more than the removal of the
 * leftovers.
 */
#include "updater/install.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace quindarex::updater {

namespace fs = std::filesystem;

namespace {

Error failed(const std::string& why) { return err("The update could not be installed: " + why); }

// Cuts line ends and spaces at the end only: "1.4.0\n" becomes "1.4.0", while a leading space
// stays and would make the version comparison fail.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Runs a program from an argument vector (never a shell) and waits for it.
Result<void> run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers borrow the strings of `argv`, which outlives the child's start. The null
    // pointer added after them marks the end of the list for the spawn call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The tool's own messages would only reach the terminal the app was started from; its status tells.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp looks the program up in PATH and returns the error number instead of setting
    // errno, which is why `e` is kept for the message.
    int e = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) return err(argv[0] + " could not start: " + std::strerror(e));
    int status = 0;
    // A signal can interrupt the wait with EINTR while the child still runs, so the wait is
    // repeated; any other error ends it.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return err(argv[0] + " could not be waited for: " + std::strerror(errno));
    }
    // A child killed by a signal has no exit code, so WIFEXITED must hold before WEXITSTATUS means
    // anything.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return err(argv[0] + " failed to unpack the package");
    return ok();
}

// Flushes the file system that holds `dir`, so that the unpacked folder is on disk before any rename names it.
Result<void> flush(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return err(std::string("open ") + dir.string() + ": " + std::strerror(errno));
    int r = ::syncfs(fd);
    // close() may overwrite errno, so the result of syncfs is saved first.
    int e = errno;
    ::close(fd);
    if (r != 0) return err(std::string("sync: ") + std::strerror(e));
    return ok();
}

// Removes what an update left beside the program folder; a missing one is fine.
void remove_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

}  // namespace

// For "/opt/quindarex/bin/quindarex-app" the result is "/opt/quindarex", provided that both the
// version file and the mark are there. The executable's own name is not compared.
std::optional<fs::path> installed_program_dir(const fs::path& executable) {
    std::error_code ec;
    fs::path bin = executable.parent_path();
    if (bin.filename() != "bin") return std::nullopt;
    fs::path dir = bin.parent_path();
    if (!fs::is_regular_file(dir / kVersionFile, ec) || !fs::is_regular_file(dir / kInstalledMark, ec)) {
        return std::nullopt;
    }
    return dir;
}

Result<std::string> check_program_dir(const fs::path& dir) {
    std::error_code ec;
    fs::path program = dir / "bin" / kProgramName;
    // symlink_status does not follow links, so a symbolic link in the program's place is refused
    // like a missing file.
    auto st = fs::symlink_status(program, ec);
    if (ec || st.type() != fs::file_type::regular) return err("bin/" + std::string(kProgramName) + " is missing");
    if ((st.permissions() & fs::perms::owner_exec) == fs::perms::none) {
        return err("bin/" + std::string(kProgramName) + " is not executable");
    }
    if (!fs::is_regular_file(dir / kInstalledMark, ec)) return err("the installer's mark is missing");
    std::ifstream in(dir / kVersionFile, std::ios::binary);
    if (!in) return err("the version file is missing");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return trimmed(std::move(text));
}

// The archive's signature is not looked at here: Updater::download_and_install() verifies it
// before the call. `program_dir` must not end in a slash, since its last component names the
// sibling paths: "/opt/quindarex" gives "/opt/.quindarex.update" and
// "/opt/.quindarex.update.tar.gz".
Result<void> install_archive(const fs::path& program_dir, std::span<const std::uint8_t> archive,
                             std::string_view expected_version, const InstallSteps& steps) {
    std::error_code ec;
    if (!fs::is_directory(program_dir, ec)) return failed("the installed program folder is missing");
    const fs::path parent = program_dir.parent_path();
    const std::string name = program_dir.filename().string();
    // Fixed names beside the program: a run that stopped half-way leaves them, and the next one starts afresh.
    const fs::path staging = parent / ("." + name + ".update");
    const fs::path package = parent / ("." + name + ".update.tar.gz");
    remove_quietly(staging);
    remove_quietly(package);

    auto fail = [&](const std::string& why) {
        remove_quietly(staging);
        remove_quietly(package);
        return failed(why);
    };

    {
        // A failed open or write leaves the stream in a failed state, so the one test after
        // flush() covers all three steps. The enclosing block closes the file before tar reads it.
        std::ofstream out(package, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
        if (!out.flush()) return fail("the package could not be written beside the program");
    }
    // create_directory returns false without an error when the folder already exists. That means
    // the earlier removal did not work, and unpacking there would mix old files with new ones.
    if (!fs::create_directory(staging, ec) || ec) return fail("the new program folder could not be made");
    // Sets mode 0755 whatever the umask is, because this folder becomes the program folder after
    // the swap.
    fs::permissions(staging,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    ec);
    // When run as root, tar would otherwise give the files the owners recorded in the archive;
    // with --no-same-owner they belong to the user who runs the update.
    if (auto r = run({"tar", "--extract", "--gzip", "--no-same-owner", "--file=" + package.string(),
                      "--directory=" + staging.string()});
        !r.ok()) {
        return fail(r.error());
    }
    remove_quietly(package);
    auto version = check_program_dir(staging);
    if (!version.ok()) return fail("the package is not a complete program: " + version.error());
    // The texts must match exactly, build metadata included: a package that says "1.2.0" does not
    // satisfy an offer of "1.2.0+5".
    if (*version != expected_version) {
        return fail("the package holds version " + *version + " instead of " + std::string(expected_version));
    }
    if (auto r = flush(parent); !r.ok()) return fail(r.error());
    if (steps.before_swap) steps.before_swap();

    // RENAME_EXCHANGE needs both folders to exist and swaps their names atomically. A plain rename
    // would refuse to replace a folder that is not empty.
    if (::renameat2(AT_FDCWD, program_dir.c_str(), AT_FDCWD, staging.c_str(), RENAME_EXCHANGE) != 0) {
        return fail(std::string("the folders could not be swapped: ") + std::strerror(errno));
    }
    (void)flush(parent);
    // The staging name now holds the old program; the running process keeps its mapped files until it ends.
    remove_quietly(staging);
    return ok();
}

}  // namespace quindarex::updater
