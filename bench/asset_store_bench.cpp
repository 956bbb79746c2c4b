// The start-up cost of the asset store: one lookup and decode of its largest file, against a plain one-shot brotli
// decode of the same stream into a buffer of the known size.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <string>

#include "assets/embedded_asset_store.hpp"
#include "bench/paired_ratio.hpp"

namespace {

namespace qb = quindarex::bench;
using quindarex::assets::compiled_asset_store;

std::pair<std::string, std::string_view> largest() {
    std::string key;
    std::string_view stream;
    for (const auto& [k, s] : compiled_asset_store().iter()) {
        if (s.size() > stream.size()) {
            key = std::string(k);
            stream = s;
        }
    }
    return {key, stream};
}

void BM_StoreGetLargest(benchmark::State& state) {
    auto [key, stream] = largest();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto out = compiled_asset_store().get(key);
        bytes = out ? out->size() : 0;
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(key);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_StoreGetLargest);

void BM_PlainBrotliDecode(benchmark::State& state) {
    auto [key, stream] = largest();
    std::size_t size = compiled_asset_store().get(key).value_or("").size();
    std::string out(size, '\0');
    for (auto _ : state) {
        std::size_t n = out.size();
        BrotliDecoderDecompress(stream.size(), reinterpret_cast<const uint8_t*>(stream.data()), &n,
                                reinterpret_cast<uint8_t*>(out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(key);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PlainBrotliDecode);

// Serving the largest file from the store against one one-shot decode into a buffer of its size, paired round
// by round.
void BM_StoreGetOverOneShotDecode(benchmark::State& state) {
    auto [key, stream] = largest();
    std::size_t size = compiled_asset_store().get(key).value_or("").size();
    auto get = [&] {
        auto out = compiled_asset_store().get(key);
        benchmark::DoNotOptimize(out);
        return out.has_value();
    };
    auto one_shot = [&] {
        std::string out(size, '\0');
        std::size_t n = out.size();
        const bool ok =
            BrotliDecoderDecompress(stream.size(), reinterpret_cast<const uint8_t*>(stream.data()), &n,
                                    reinterpret_cast<uint8_t*>(out.data())) == BROTLI_DECODER_RESULT_SUCCESS;
        benchmark::DoNotOptimize(out.data());
        return ok;
    };
    for (auto _ : state) {
        qb::report(state, qb::measure_pair<qb::ThreadCpuClock>(40, 5, get, one_shot), "store_get", "one_shot_decode",
                   1.2);
    }
    state.SetLabel(key);
}
BENCHMARK(BM_StoreGetOverOneShotDecode)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
