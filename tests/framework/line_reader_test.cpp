#include "framework/line_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace quindarex {
namespace {

bool zero_outside_pending(const LineReader& r) {
    // The pending bytes are the last ones read; everything before them was handed out and must be gone.
    const auto& b = r.buffer();
    std::size_t nonzero = static_cast<std::size_t>(std::count_if(b.begin(), b.end(), [](char c) { return c != 0; }));
    return nonzero <= r.pending();
}

// Request lines may hold a passphrase: the reader hands each line out once and keeps no copy of it.
TEST(LineReader, HandsOutEachLineOnceAndKeepsNoCopyOfIt) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string long_line(3 * LineReader::kChunk + 17, 'p');
    const std::vector<std::string> lines = {R"({"cmd":"unlock_wallet","args":{"passphrase":"hunter2"}})", "", "a\r",
                                            long_line, "last line without a newline"};
    std::string input;
    for (std::size_t i = 0; i < lines.size(); ++i) input += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    std::thread writer([&] {
        std::size_t off = 0;
        while (off < input.size()) {
            auto n = ::write(fds[1], input.data() + off, std::min<std::size_t>(1000, input.size() - off));
            if (n <= 0) break;
            off += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    std::vector<std::string> got;
    {
        LineReader reader(fds[0]);
        std::string line;
        while (reader.next(line)) {
            got.push_back(line);
            EXPECT_TRUE(zero_outside_pending(reader)) << got.size();
        }
        EXPECT_EQ(reader.pending(), 0u);
        const auto& b = reader.buffer();
        EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](char c) { return c == 0; }));
        // The caller's text was wiped before the end of input was reported.
        EXPECT_TRUE(line.empty());
    }
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(got, lines);
}

TEST(LineReader, EndsAtOnceOnEmptyInputOrAClosedDescriptor) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    LineReader reader(fds[0]);
    std::string line = "old";
    EXPECT_FALSE(reader.next(line));
    EXPECT_TRUE(line.empty());
    ::close(fds[0]);
    LineReader closed(fds[0]);
    EXPECT_FALSE(closed.next(line));
}

}  // namespace
}  // namespace quindarex
