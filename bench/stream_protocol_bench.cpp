#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "stream_protocol/server_message.hpp"

namespace {

namespace sp = quindarex::stream_protocol;

const std::string kPnlUpdate =
    R"({"type":"pnl_update","position_id":4821,"profit_units":-1250000,"proceeds_units":98750000,)"
    R"("server_time_ms":1718000000123,"token_price_quote":27,"market_cap_quote":45000000000,"watched":false})";

const std::string kExitSignal =
    R"({"type":"exit_signal_with_tx","session_id":77,"position_id":4821,)"
    R"("wallet_pubkey":"7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU",)"
    R"("mint":"EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v",)"
    R"("token_account":"9WzDXwBbmkg8ZTbNMqUxvQRAyrZzDsGYdLVL9zYtAWWM",)"
    R"("token_program":"TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA","position_tokens":1500000000,)"
    R"("profit_units":3250000,"reason":"take_profit","triggered_at_ms":1718000000456,)"
    R"("market_context":{"market_type":"raydium_cpmm","raydium_cpmm":{)"
    R"("pool":"58oQChx4yWmvKdwLLZzBi4ChoCc2fqCUWBkwMihLYQo2","config":"D4FPEruKEHrG5TenZ2mpDGEfu1iUvTiqBxvpU8HLBvC2",)"
    R"("quote_mint":"So11111111111111111111111111111111111111112",)"
    R"("user_quote_account":"3Katmm9dhvLQijAvomteYMo6rfVbY5NaCRNq9ZBqBgr6"}},)"
    R"("unsigned_tx_b64":"AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAEAAwU)"
    R"(AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA)"
    R"(AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==",)"
    R"("sell_tokens":750000000,"level_index":1})";

void decode(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto r = sp::decode_server_message(text);
        if (!r.ok()) state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void plain_parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_DecodePnlUpdate(benchmark::State& s) { decode(s, kPnlUpdate); }
void BM_NlohmannParsePnlUpdate(benchmark::State& s) { plain_parse(s, kPnlUpdate); }
void BM_DecodeExitSignalWithTx(benchmark::State& s) { decode(s, kExitSignal); }
void BM_NlohmannParseExitSignalWithTx(benchmark::State& s) { plain_parse(s, kExitSignal); }

BENCHMARK(BM_DecodePnlUpdate);
BENCHMARK(BM_NlohmannParsePnlUpdate);
BENCHMARK(BM_DecodeExitSignalWithTx);
BENCHMARK(BM_NlohmannParseExitSignalWithTx);

}  // namespace
