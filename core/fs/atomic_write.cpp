/*
 * Replaces a file by writing a temporary one beside it and renaming that over the final name, so a
 * reader finds either the old content or the new. The first failing step ends the call, before the
 * final name is touched.
 */
#include "core/fs/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quindarex {

namespace fs = std::filesystem;

namespace {
std::string os_error(int e) { return std::strerror(e); }
}  // namespace

Result<void> write_file_atomically(const fs::path& dir, std::string_view tmp_name, std::string_view final_name,
                                   std::string_view text, std::string_view write_prefix,
                                   std::string_view rename_prefix) {
    fs::path tmp = dir / fs::path(std::string(tmp_name));
    fs::path dst = dir / fs::path(std::string(final_name));
    // O_NOFOLLOW makes the open fail when the temporary name is a symbolic link, instead of
    // truncating its target.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return err(std::string(write_prefix) + os_error(errno));
    // A temporary file left by someone else keeps its old mode under O_CREAT; narrow it before any byte lands.
    if (::fchmod(fd, 0600) != 0) {
        // close() may overwrite errno, so the cause is saved first.
        int e = errno;
        ::close(fd);
        return err(std::string(write_prefix) + os_error(e));
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return err(std::string(write_prefix) + os_error(e));
        }
        // write() may take fewer bytes than offered; the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        return err(std::string(write_prefix) + os_error(e));
    }
    if (::close(fd) != 0) return err(std::string(write_prefix) + os_error(errno));
    if (::rename(tmp.c_str(), dst.c_str()) != 0) return err(std::string(rename_prefix) + os_error(errno));
    return ok();
}

}  // namespace quindarex
