// The exit road's signing against its floor: sign_unsigned_tx_b64_fast on a typical 600-byte exit
// transaction, and one bare Ed25519 signature over the same message bytes.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include "bench/exit_transaction.hpp"
#include "bench/paired_ratio.hpp"
#include "core/encoding/base64.hpp"
#include "core/secret/keypair.hpp"
#include "sdk/tx/fast_sign.hpp"

namespace {

using quindarex::Keypair;
namespace qb = quindarex::bench;

// The seed is the fixed run of bytes 0x40 to 0x5f, so every run signs with the same key.
Keypair bench_keypair() {
    std::uint8_t seed[32];
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(0x40 + i);
    return Keypair::from_seed(seed);
}

void BM_FastSignOverBareSignature(benchmark::State& state) {
    const Keypair wallet = bench_keypair();
    const auto tx = qb::exit_transaction(wallet.pubkey());
    const std::string b64 = quindarex::base64_encode(tx);
    // The message follows a one-byte signature count and one 64-byte signature slot. The
    // transaction must be at least 65 bytes long, or the unsigned subtraction below wraps.
    const std::uint8_t* msg = tx.data() + 65;
    const std::size_t len = tx.size() - 65;
    std::uint8_t sig[64];
    auto fast = [&] {
        auto signed_b64 = quindarex_sdk::tx::sign_unsigned_tx_b64_fast(b64, wallet);
        benchmark::DoNotOptimize(signed_b64);
        return signed_b64.ok();
    };
    auto bare = [&] {
        // The null argument declines the signature length, which for Ed25519 is always the 64
        // bytes that sig holds.
        crypto_sign_detached(sig, nullptr, msg, len, wallet.secret_bytes().data());
        benchmark::DoNotOptimize(sig);
        return true;
    };
    for (auto _ : state) {
        // With 200 rounds of 50 calls, each side signs 10000 times; the goal allows the fast road
        // a fifth more time than the bare signature.
        qb::report(state, qb::measure_pair<qb::ThreadCpuClock>(200, 50, fast, bare), "fast_sign", "bare_sign", 1.2);
    }
    state.counters["base64_chars"] = static_cast<double>(b64.size());
}
BENCHMARK(BM_FastSignOverBareSignature)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
