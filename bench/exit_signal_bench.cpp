#include <benchmark/benchmark.h>
#include <sodium.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/encoding/base64.hpp"
#include "core/json/write.hpp"
#include "core/secret/keypair.hpp"
#include "sdk/src/tx/fast_sign.hpp"
#include "sdk/src/tx/submit.hpp"
#include "stream_protocol/server_message.hpp"

namespace {

using quindarex::Keypair;
namespace server = quindarex::stream_protocol::server;

Keypair bench_keypair() {
    std::uint8_t seed[32];
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(0x21 + i);
    return Keypair::from_seed(seed);
}

// A typical exit: a 600-byte version-0 transaction with two signers (a fee payer first, the wallet second),
// eleven static keys, two instructions and one address-table lookup.
std::vector<std::uint8_t> exit_transaction(const Keypair& wallet) {
    std::vector<std::uint8_t> tx;
    tx.reserve(640);
    auto put = [&tx](std::initializer_list<int> bytes) {
        for (int b : bytes) tx.push_back(static_cast<std::uint8_t>(b));
    };
    auto fill = [&tx](std::size_t n, int b) { tx.insert(tx.end(), n, static_cast<std::uint8_t>(b)); };
    put({0x02});
    fill(128, 0);
    put({0x80, 0x02, 0x00, 0x05, 11});
    fill(32, 0x11);
    for (auto b : wallet.pubkey()) tx.push_back(b);
    for (int k = 2; k < 11; ++k) fill(32, k);
    fill(32, 0x42);
    put({2});
    put({9, 8, 0, 1, 2, 3, 4, 5, 6, 10, 9});
    fill(9, 0x5A);
    const std::size_t lookup_len = 1 + 32 + 6;
    const std::size_t data_len = 600 - tx.size() - 11 - lookup_len;
    if (data_len >= 128) std::abort();
    put({10, 8, 0, 1, 2, 3, 4, 5, 6, 10, static_cast<int>(data_len)});
    fill(data_len, 0x5A);
    put({0x01});
    fill(32, 0x77);
    put({0x02, 0x00, 0x01, 0x02, 0x02, 0x03});
    if (tx.size() != 600) std::abort();
    return tx;
}

std::string exit_frame(const Keypair& wallet) {
    server::ExitSignalWithTx m;
    m.session_id = 918273;
    m.position_id = 4412;
    m.wallet_pubkey = wallet.pubkey_b58();
    m.mint = "7GCihgDB8fe6KNjn2MYtkzZcRjQy3t9GHdC8uHYmW2hr";
    m.token_account = "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin";
    m.token_program = "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA";
    m.position_tokens = 1234567890123;
    m.profit_units = -15000000;
    m.reason = "stop_loss";
    m.triggered_at_ms = 1765843200000;
    m.unsigned_tx_b64 = quindarex::base64_encode(exit_transaction(wallet));
    m.sell_tokens = 617283945061;
    m.level_index = 1;
    return quindarex::stream_protocol::encode_server_message(quindarex::stream_protocol::ServerMessage(m));
}

// Everything between the frame and the HTTP client: read the message, sign its transaction in place, and
// build the JSON-RPC body.
std::string frame_to_request_body(const std::string& frame, const Keypair& wallet) {
    auto msg = quindarex::stream_protocol::decode_server_message(frame);
    if (!msg.ok()) std::abort();
    const auto& exit = std::get<server::ExitSignalWithTx>(msg.value());
    auto signed_b64 = quindarex_sdk::tx::sign_unsigned_tx_b64_fast(exit.unsigned_tx_b64, wallet);
    if (!signed_b64.ok()) std::abort();
    return quindarex::json::dump(quindarex_sdk::tx::send_transaction_body(signed_b64.value(), true));
}

double thread_cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

void BM_ExitFrameToRequestBody(benchmark::State& state) {
    const Keypair wallet = bench_keypair();
    const std::string frame = exit_frame(wallet);
    for (auto _ : state) benchmark::DoNotOptimize(frame_to_request_body(frame, wallet));
    state.SetLabel(std::to_string(frame.size()) + "-byte frame");
}
BENCHMARK(BM_ExitFrameToRequestBody);

// Alternates the whole path with one bare signature of the same message so machine noise hits both alike,
// and compares the fastest batch of each on the thread's CPU clock.
void BM_ExitPathOverBareSignature(benchmark::State& state) {
    const Keypair wallet = bench_keypair();
    const std::string frame = exit_frame(wallet);
    const auto tx = exit_transaction(wallet);
    const std::uint8_t* msg = tx.data() + 1 + 128;
    const std::size_t len = tx.size() - 1 - 128;
    std::uint8_t sig[64];
    constexpr int kBatch = 50;
    for (auto _ : state) {
        double bare = 1e18, path = 1e18;
        for (int round = 0; round < 15; ++round) {
            double t0 = thread_cpu_us();
            for (int i = 0; i < kBatch; ++i) {
                crypto_sign_detached(sig, nullptr, msg, len, wallet.secret_bytes().data());
                benchmark::DoNotOptimize(sig);
            }
            double t1 = thread_cpu_us();
            for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(frame_to_request_body(frame, wallet));
            double t2 = thread_cpu_us();
            bare = std::min(bare, (t1 - t0) / kBatch);
            path = std::min(path, (t2 - t1) / kBatch);
        }
        const double ratio = path / bare;
        state.counters["bare_us"] = bare;
        state.counters["path_us"] = path;
        state.counters["ratio"] = ratio;
        // Labelled rather than failed: a busy machine can disturb a single comparison.
        state.SetLabel(ratio <= 1.5 ? "within the 1.5x goal" : "OVER the 1.5x goal");
    }
}
BENCHMARK(BM_ExitPathOverBareSignature)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
