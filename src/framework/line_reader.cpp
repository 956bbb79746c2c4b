/*
 * Hands out lines by pulling fixed-size chunks from the descriptor and copying the bytes up to
 * each newline into the caller's string. A line may span several chunks, and one chunk may hold
 * several lines, so begin_ and end_ mark the unread part between calls.
 */
#include "framework/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/secret/secret_bytes.hpp"

namespace quindarex {

// Bytes read but not yet handed out may still be in the chunk, so all of it is wiped. The
// descriptor is left open for its owner.
LineReader::~LineReader() { wipe(chunk_.data(), chunk_.size()); }

void LineReader::append(std::string& line, const char* p, std::size_t n) {
    if (line.size() + n > line.capacity()) {
        // Grown by hand so the old storage is wiped before it is freed.
        std::string grown;
        // Doubling keeps regrowth rare: 10 bytes held plus 10 new ones in a capacity of 15 reserve
        // 40.
        grown.reserve(2 * (line.size() + n));
        grown.append(line);
        wipe(line.data(), line.size());
        line.swap(grown);
    }
    line.append(p, n);
}

// Called only when nothing is pending, since it overwrites the chunk from its start. An
// interrupted read is retried; end of input and other errors both give false.
bool LineReader::fill() {
    begin_ = end_ = 0;
    for (;;) {
        ssize_t n = ::read(fd_, chunk_.data(), chunk_.size());
        if (n > 0) {
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool LineReader::next(std::string& line) {
    if (!line.empty()) wipe(line.data(), line.size());
    line.clear();
    bool any = false;
    for (;;) {
        // With input "ab\ncd" the second call copies "cd", finds no newline, comes back here and
        // returns true because it got bytes; the third call returns false.
        if (begin_ == end_ && !fill()) return any;
        any = true;
        const char* start = chunk_.data() + begin_;
        const auto* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t take = nl ? static_cast<std::size_t>(nl - start) : end_ - begin_;
        append(line, start, take);
        // The newline is consumed but not copied, so an empty line takes 0 bytes, consumes 1 and
        // still returns true.
        const std::size_t consumed = take + (nl ? 1 : 0);
        wipe(chunk_.data() + begin_, consumed);
        begin_ += consumed;
        if (nl) return true;
    }
}

}  // namespace quindarex
