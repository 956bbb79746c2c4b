#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdlib>
#include <vector>

#include "core/encoding/base64.hpp"
#include "core/secret/keypair.hpp"
#include "sdk/src/tx/fast_sign.hpp"

namespace {

using quindarex::Keypair;

Keypair bench_keypair() {
    std::uint8_t seed[32];
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(0x40 + i);
    return Keypair::from_seed(seed);
}

// A typical exit transaction of about 600 bytes: one signature slot, a version-0 message with a dozen
// static keys, three instructions and one address-table lookup.
std::vector<std::uint8_t> exit_transaction(const Keypair& wallet) {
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
    for (auto b : wallet.pubkey()) tx.push_back(b);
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

void BM_SignUnsignedTxB64Fast(benchmark::State& state) {
    const Keypair wallet = bench_keypair();
    const std::string b64 = quindarex::base64_encode(exit_transaction(wallet));
    for (auto _ : state) {
        auto signed_b64 = quindarex_sdk::tx::sign_unsigned_tx_b64_fast(b64, wallet);
        if (!signed_b64.ok()) {
            state.SkipWithError(signed_b64.error().text().c_str());
            break;
        }
        benchmark::DoNotOptimize(signed_b64.value().data());
    }
    state.SetLabel(std::to_string(b64.size()) + " base64 chars");
}
BENCHMARK(BM_SignUnsignedTxB64Fast);

// The floor: one Ed25519 signature over the same message bytes.
void BM_BareEd25519SignOfTheMessage(benchmark::State& state) {
    const Keypair wallet = bench_keypair();
    const auto tx = exit_transaction(wallet);
    const std::uint8_t* msg = tx.data() + 65;
    const std::size_t len = tx.size() - 65;
    std::uint8_t sig[64];
    for (auto _ : state) {
        crypto_sign_detached(sig, nullptr, msg, len, wallet.secret_bytes().data());
        benchmark::DoNotOptimize(sig);
    }
}
BENCHMARK(BM_BareEd25519SignOfTheMessage);

}  // namespace
