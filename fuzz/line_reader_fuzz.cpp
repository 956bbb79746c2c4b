// The headless host's line reader, fed any bytes through a pipe, hands out exactly the "\n"-ended lines of the
// input (a last line without "\n" counts) and keeps no byte it has handed out: everything in its buffer
// outside the bytes not yet handed out is zero after every line.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/line_reader.hpp"
#include "fuzz/check.hpp"

using quindarex::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The whole input fits the pipe's buffer, so it is written before the first read.
    if (size > 60000) return 0;
    const std::string_view input = quindarex::fuzz::as_text(data, size);
    std::vector<std::string> expected;
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        expected.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }

    int fds[2];
    check(::pipe(fds) == 0, "no pipe");
    for (std::size_t written = 0; written < size;) {
        ssize_t n = ::write(fds[1], data + written, size - written);
        check(n > 0, "the pipe took no input");
        written += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    std::vector<std::string> lines;
    {
        quindarex::LineReader reader(fds[0]);
        std::string line;
        std::size_t handed_out = 0;
        while (reader.next(line)) {
            lines.push_back(line);
            check(lines.size() <= expected.size(), "more lines than the input holds", line);
            handed_out = std::min(size, handed_out + line.size() + 1);
            // The pending bytes are the input's next ones; any other nonzero byte is one handed out before.
            check(handed_out + reader.pending() <= size, "more bytes pending than the input has left", line);
            const std::string_view pending = input.substr(handed_out, reader.pending());
            std::size_t nonzero = 0;
            for (char c : reader.buffer()) nonzero += c != 0;
            check(nonzero == static_cast<std::size_t>(
                                 std::count_if(pending.begin(), pending.end(), [](char c) { return c != 0; })),
                  "handed-out bytes left in the reader's buffer", line);
        }
    }
    ::close(fds[0]);
    check(lines == expected, "lines other than the input's", std::string(input));
    return 0;
}
