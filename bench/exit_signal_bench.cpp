// The exit road end to end in process: from the text frame of an exit signal to the JSON-RPC body handed to
// the HTTP client, against one bare Ed25519 signature of the same message.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/exit_transaction.hpp"
#include "bench/paired_ratio.hpp"
#include "core/encoding/base64.hpp"
#include "core/json/write.hpp"
#include "core/secret/keypair.hpp"
#include "sdk/tx/fast_sign.hpp"
#include "sdk/tx/submit.hpp"
#include "stream_protocol/server_message.hpp"

namespace {

using quindarex::Keypair;
namespace qb = quindarex::bench;
namespace server = quindarex::stream_protocol::server;

Keypair bench_keypair() {
    std::uint8_t seed[32];
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(0x21 + i);
    return Keypair::from_seed(seed);
}

// A typical exit has two signers: a fee payer first, the wallet second.
std::vector<std::uint8_t> exit_transaction(const Keypair& wallet) { return qb::exit_transaction(wallet.pubkey(), 2); }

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

void BM_ExitFrameToRequestBody(benchmark::State& state) {
    const Keypair wallet = bench_keypair();
    const std::string frame = exit_frame(wallet);
    for (auto _ : state) benchmark::DoNotOptimize(frame_to_request_body(frame, wallet));
    state.SetLabel(std::to_string(frame.size()) + "-byte frame");
}
BENCHMARK(BM_ExitFrameToRequestBody);

// The whole path against one bare signature of the same message, paired round by round.
void BM_ExitPathOverBareSignature(benchmark::State& state) {
    const Keypair wallet = bench_keypair();
    const std::string frame = exit_frame(wallet);
    const auto tx = exit_transaction(wallet);
    const std::uint8_t* msg = tx.data() + 1 + 128;
    const std::size_t len = tx.size() - 1 - 128;
    std::uint8_t sig[64];
    auto path = [&] {
        benchmark::DoNotOptimize(frame_to_request_body(frame, wallet));
        return true;
    };
    auto bare = [&] {
        crypto_sign_detached(sig, nullptr, msg, len, wallet.secret_bytes().data());
        benchmark::DoNotOptimize(sig);
        return true;
    };
    for (auto _ : state) {
        qb::report(state, qb::measure_pair<qb::ThreadCpuClock>(200, 50, path, bare), "path", "bare_sign", 1.5);
    }
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_ExitPathOverBareSignature)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
