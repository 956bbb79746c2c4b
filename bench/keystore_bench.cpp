#include <argon2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "commands/wallet/keystore.hpp"
#include "commands/wallet/wallet_commands.hpp"
#include "core/runtime/runtime.hpp"
#include "tests/support/temp_home.hpp"

namespace {

using namespace quindarex;
using Clock = std::chrono::steady_clock;

void bare_derivation() {
    std::uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::uint8_t out[32];
    const char pw[] = "bench passphrase";
    argon2id_hash_raw(3, 65536, 1, pw, sizeof pw - 1, salt, sizeof salt, out, sizeof out);
    benchmark::DoNotOptimize(out);
}

// Wallets on disk in one temporary HOME, each listed alone in a state of its own and locked again before
// every unlock.
struct Wallets {
    test::TempHome home;
    std::vector<SharedStatePtr> states;
    explicit Wallets(int n) {
        for (int i = 0; i < n; ++i) {
            Keypair kp = Keypair::generate();
            auto rec = wallet::encrypt_keypair(kp, "bench passphrase");
            (void)wallet::save_keystore(*rec);
            states.push_back(make_shared_state(AppConfig::default_config()));
            states.back()->unsafe_unlocked().config.wallet_pubkeys = {kp.pubkey_b58()};
        }
    }
};

Task<bool> lock_then_unlock(SharedStatePtr state) {
    co_await wallet::lock_wallet(state);
    auto r = co_await wallet::unlock_wallet(state, SecretString(std::string("bench passphrase")));
    co_return r.ok() && r->unlocked.size() == 1;
}

void BM_BareArgon2id(benchmark::State& s) {
    for (auto _ : s) bare_derivation();
}
BENCHMARK(BM_BareArgon2id)->Unit(benchmark::kMillisecond);

void BM_UnlockOneWallet(benchmark::State& s) {
    Wallets w(1);
    Runtime rt(2);
    for (auto _ : s) {
        if (!run_blocking(rt.executor(), lock_then_unlock(w.states[0]))) s.SkipWithError("unlock failed");
    }
}
BENCHMARK(BM_UnlockOneWallet)->UseRealTime()->Unit(benchmark::kMillisecond);

// Alternates both so machine noise hits them alike, and compares the fastest of each.
void BM_UnlockOverheadOverBareDerivation(benchmark::State& s) {
    Wallets w(1);
    Runtime rt(2);
    for (auto _ : s) {
        double bare = 1e9, unlock = 1e9;
        for (int i = 0; i < 7; ++i) {
            auto t0 = Clock::now();
            bare_derivation();
            auto t1 = Clock::now();
            bool ok = run_blocking(rt.executor(), lock_then_unlock(w.states[0]));
            auto t2 = Clock::now();
            if (!ok) s.SkipWithError("unlock failed");
            bare = std::min(bare, std::chrono::duration<double, std::milli>(t1 - t0).count());
            unlock = std::min(unlock, std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
        double pct = (unlock - bare) / bare * 100.0;
        s.counters["bare_ms"] = bare;
        s.counters["unlock_ms"] = unlock;
        s.counters["overhead_pct"] = pct;
        // Labelled rather than failed: a busy machine can disturb a single comparison.
        s.SetLabel(pct < 5.0 ? "within the 5 % goal" : "OVER the 5 % goal");
    }
}
BENCHMARK(BM_UnlockOverheadOverBareDerivation)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

long status_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// Four unlocks at once, each deriving one key: the peak resident memory they add stays within four derivations.
void BM_FourConcurrentUnlocksPeakMemory(benchmark::State& s) {
    Wallets w(4);
    Runtime rt(4);
    for (auto _ : s) {
        bool reset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
        long base = status_kib("VmRSS:");
        auto t0 = Clock::now();
        std::vector<std::future<bool>> runs;
        for (auto& state : w.states) {
            std::promise<bool> p;
            runs.push_back(p.get_future());
            asio::co_spawn(rt.executor(), lock_then_unlock(state),
                           [p = std::move(p)](std::exception_ptr e, bool ok) mutable { p.set_value(!e && ok); });
        }
        bool all = true;
        for (auto& f : runs) all = f.get() && all;
        double wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        long peak = status_kib("VmHWM:");
        if (!all) s.SkipWithError("unlock failed");
        if (!reset) s.SkipWithError("the peak memory counter cannot be reset here");
        double added_mib = static_cast<double>(peak - base) / 1024.0;
        s.counters["peak_added_MiB"] = added_mib;
        s.counters["wall_ms"] = wall_ms;
        // 256 MiB of Argon2 memory, plus a little for allocator and thread stacks.
        if (added_mib > 256.0 + 8.0) s.SkipWithError("four unlocks held more than four derivations' memory");
    }
}
BENCHMARK(BM_FourConcurrentUnlocksPeakMemory)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
