/*
 * Creates the folder after its parents, then checks and narrows whatever stands at the path, so
 * new and existing folders take the same final steps.
 */
#include "core/fs/private_dir.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace quindarex {

namespace fs = std::filesystem;

std::error_code create_private_dir(const fs::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) {
        fs::create_directories(dir.parent_path(), ec);
        if (ec) return ec;
    }
    // EEXIST is let through because it also covers plain files; the stat() below tells them apart.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return {errno, std::generic_category()};
    if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    // Folders made before this rule were 0755: other local users could list the wallets.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), st.st_mode & 0700) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

}  // namespace quindarex
