// The stream decoder against a plain nlohmann::json::parse of the same text, for a typical pnl_update and
// a typical exit_signal_with_tx (its transaction the usual 600 bytes): the decode sits on the exit road.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bench/exit_transaction.hpp"
#include "bench/paired_ratio.hpp"
#include "core/encoding/base64.hpp"
#include "stream_protocol/server_message.hpp"

namespace {

namespace sp = quindarex::stream_protocol;
namespace qb = quindarex::bench;

// Highest accepted ratio of decode time to parse time: a decode of 2 us against a parse of 4 us
// just meets it. A higher ratio changes the case's label but does not fail the run.
constexpr double kGoal = 0.5;

const std::string kPnlUpdate =
    R"({"type":"pnl_update","position_id":4821,"profit_units":-1250000,"proceeds_units":98750000,)"
    R"("server_time_ms":1718000000123,"token_price_quote":27,"market_cap_quote":45000000000,"watched":false})";

// Builds the message once per case, before any timing. The base64 text goes between the quotes
// unescaped, which is sound because its alphabet has no character that JSON must escape.
std::string exit_signal_text() {
    std::array<std::uint8_t, 32> wallet{};
    wallet.fill(0x66);
    const std::string tx_b64 = quindarex::base64_encode(qb::exit_transaction(wallet));
    return R"({"type":"exit_signal_with_tx","session_id":77,"position_id":4821,)"
           R"("wallet_pubkey":"7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU",)"
           R"("mint":"EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v",)"
           R"("token_account":"9WzDXwBbmkg8ZTbNMqUxvQRAyrZzDsGYdLVL9zYtAWWM",)"
           R"("token_program":"TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA","position_tokens":1500000000,)"
           R"("profit_units":3250000,"reason":"take_profit","triggered_at_ms":1718000000456,)"
           R"("market_context":{"market_type":"raydium_cpmm","raydium_cpmm":{)"
           R"("pool":"58oQChx4yWmvKdwLLZzBi4ChoCc2fqCUWBkwMihLYQo2",)"
           R"("config":"D4FPEruKEHrG5TenZ2mpDGEfu1iUvTiqBxvpU8HLBvC2",)"
           R"("quote_mint":"So11111111111111111111111111111111111111112",)"
           R"("user_quote_account":"3Katmm9dhvLQijAvomteYMo6rfVbY5NaCRNq9ZBqBgr6"}},)"
           R"("unsigned_tx_b64":")" +
           tx_b64 + R"(","sell_tokens":750000000,"level_index":1})";
}

void decode_against_parse(benchmark::State& state, const std::string& text) {
    auto decode = [&] {
        // A failed decode answers false, which stops measure_pair and makes the report skip the
        // case with an error, so the time of a rejected message is not shown as a result.
        auto r = sp::decode_server_message(text);
        benchmark::DoNotOptimize(r);
        return r.ok();
    };
    auto parse = [&] {
        // This parse throws on malformed text, so the line answering true is reached only after a
        // full parse.
        auto j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
        return true;
    };
    for (auto _ : state) {
        // Each side runs 300 rounds of 100 calls, 30000 in all. Both work on the calling thread,
        // so its CPU clock covers them.
        qb::report(state, qb::measure_pair<qb::ThreadCpuClock>(300, 100, decode, parse), "decode", "nlohmann_parse",
                   kGoal);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_DecodeOverParsePnlUpdate(benchmark::State& s) { decode_against_parse(s, kPnlUpdate); }
// The temporary string lives until the call returns, so the reference held by both lambdas stays
// valid.
void BM_DecodeOverParseExitSignalWithTx(benchmark::State& s) { decode_against_parse(s, exit_signal_text()); }

// One iteration is enough, since measure_pair does its own repeating.
BENCHMARK(BM_DecodeOverParsePnlUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOverParseExitSignalWithTx)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
