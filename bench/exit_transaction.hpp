#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace quindarex::bench {

// A typical exit transaction of 600 bytes: a version-0 message with `signers` required signers (fee payers
// first, the wallet last of them), three instructions and one address-table lookup. Each signer beyond the
// first takes the room of two static keys, so one signer gives a dozen static keys (the wallet first).
inline std::vector<std::uint8_t> exit_transaction(const std::array<std::uint8_t, 32>& wallet, int signers = 1) {
    if (signers < 1 || signers > 6) std::abort();
    const int keys = 14 - 2 * signers;
    std::vector<std::uint8_t> tx;
    tx.reserve(640);
    auto put = [&tx](std::initializer_list<int> bytes) {
        for (int b : bytes) tx.push_back(static_cast<std::uint8_t>(b));
    };
    auto fill = [&tx](std::size_t n, int b) {
        for (std::size_t i = 0; i < n; ++i) tx.push_back(static_cast<std::uint8_t>(b));
    };
    put({signers});
    fill(64 * static_cast<std::size_t>(signers), 0);
    put({0x80, signers, 0x00, 0x06, keys});
    for (int k = 1; k < signers; ++k) fill(32, 0x10 + k);
    for (auto b : wallet) tx.push_back(b);
    for (int k = 1; k < keys - signers + 1; ++k) fill(32, k);
    fill(32, 0x42);
    put({3});
    // Two short instructions, then one whose data brings the whole transaction to 600 bytes; each also
    // names the first address the lookup loads.
    put({keys - 3, 8, 0, 1, 2, 3, 4, 5, 6, keys, 9});
    fill(9, 0x5A);
    put({keys - 2, 8, 0, 1, 2, 3, 4, 5, 6, keys, 5});
    fill(5, 0x5A);
    const std::size_t lookup_len = 1 + 32 + 6;
    const std::size_t data_len = 600 - tx.size() - 11 - lookup_len;  // below 128: a one-byte length
    put({keys - 1, 8, 0, 1, 2, 3, 4, 5, 6, keys, static_cast<int>(data_len)});
    fill(data_len, 0x5A);
    put({0x01});
    fill(32, 0x77);
    put({0x02, 0x00, 0x01, 0x02, 0x02, 0x03});
    if (tx.size() != 600) std::abort();
    return tx;
}

}  // namespace quindarex::bench
