#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace quindarex::bench {

// A typical exit transaction of 600 bytes: one signature slot, a version-0 message with a dozen static
// keys (the wallet first), three instructions and one address-table lookup.
inline std::vector<std::uint8_t> exit_transaction(const std::array<std::uint8_t, 32>& wallet) {
    std::vector<std::uint8_t> tx;
    tx.reserve(640);
    auto put = [&tx](std::initializer_list<int> bytes) {
        for (int b : bytes) tx.push_back(static_cast<std::uint8_t>(b));
    };
    auto fill = [&tx](std::size_t n, int b) {
        for (std::size_t i = 0; i < n; ++i) tx.push_back(static_cast<std::uint8_t>(b));
    };
    put({0x01});
    fill(64, 0);
    put({0x80, 0x01, 0x00, 0x06, 12});
    for (auto b : wallet) tx.push_back(b);
    for (int k = 1; k < 12; ++k) fill(32, k);
    fill(32, 0x42);
    put({3});
    // Two short instructions, then one whose data brings the whole transaction to 600 bytes.
    put({9, 8, 0, 1, 2, 3, 4, 5, 6, 12, 9});
    fill(9, 0x5A);
    put({10, 8, 0, 1, 2, 3, 4, 5, 6, 12, 5});
    fill(5, 0x5A);
    const std::size_t lookup_len = 1 + 32 + 6;
    const std::size_t data_len = 600 - tx.size() - 11 - lookup_len;  // below 128: a one-byte length
    put({11, 8, 0, 1, 2, 3, 4, 5, 6, 12, static_cast<int>(data_len)});
    fill(data_len, 0x5A);
    put({0x01});
    fill(32, 0x77);
    put({0x02, 0x00, 0x01, 0x02, 0x02, 0x03});
    if (tx.size() != 600) std::abort();
    return tx;
}

}  // namespace quindarex::bench
