#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace quindarex {

// Reads "\n"-ended lines straight from a file descriptor with read(2). Request lines may carry a passphrase,
// so no copy outlives its use: there is no stdio buffer, every byte handed out is wiped from the reader's
// own buffer, and a line that outgrows its text's capacity wipes the storage it leaves.
class LineReader {
public:
    static constexpr std::size_t kChunk = 4096;

    explicit LineReader(int fd) : fd_(fd) {}
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its "\n" into `line` (its old content is wiped first). A last line without "\n"
    // counts; false at the end of input or on a read error with nothing left. The caller wipes `line` once
    // it is parsed.
    bool next(std::string& line);

    // The bytes read but not yet handed out.
    std::size_t pending() const { return end_ - begin_; }
    // The reader's buffer as it stands: everything outside the pending bytes is zero.
    const std::array<char, kChunk>& buffer() const { return chunk_; }

private:
    bool fill();
    static void append(std::string& line, const char* p, std::size_t n);

    int fd_;
    std::array<char, kChunk> chunk_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace quindarex
