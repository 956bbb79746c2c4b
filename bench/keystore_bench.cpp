#include <argon2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "bench/paired_ratio.hpp"
#include "commands/wallet/wallet_commands.hpp"
#include "core/runtime/runtime.hpp"
#include "keystore/keystore.hpp"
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

// The unlock against the derivation it contains, both on the CPU time of the runtime's one worker thread,
// where the whole unlock runs (the derivation inline in the command's task).
Task<std::optional<bench::PairedRatio>> unlock_over_derivation(SharedStatePtr state, int rounds) {
    bench::PairedRounds out;
    for (int r = 0; r < rounds; ++r) {
        double bare = 0, unlock = 0;
        for (int side = 0; side < 2; ++side) {
            const bool unlock_side = (side == 0) == (r % 2 == 0);
            const double t0 = bench::ThreadCpuClock::now_ns();
            if (unlock_side) {
                if (!co_await lock_then_unlock(state)) co_return std::nullopt;
                unlock = bench::ThreadCpuClock::now_ns() - t0;
            } else {
                bare_derivation();
                bare = bench::ThreadCpuClock::now_ns() - t0;
            }
        }
        out.add(unlock, bare);
    }
    co_return out.result();
}

void BM_UnlockOverBareDerivation(benchmark::State& s) {
    Wallets w(1);
    Runtime rt(1);
    for (auto _ : s) {
        auto r = run_blocking(rt.executor(), unlock_over_derivation(w.states[0], 15));
        // The goal: the unlock costs less than 5 % beyond the derivation.
        bench::report(s, r, "unlock", "bare_argon2id", 1.05);
    }
}
BENCHMARK(BM_UnlockOverBareDerivation)->Iterations(1)->Unit(benchmark::kMillisecond);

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
        s.counters["goal_at_most_MiB"] = 256.0 + 8.0;
        s.counters["wall_ms"] = wall_ms;
        // 256 MiB of Argon2 memory, plus a little for allocator and thread stacks.
        if (added_mib > 256.0 + 8.0) s.SkipWithError("four unlocks held more than four derivations' memory");
    }
}
BENCHMARK(BM_FourConcurrentUnlocksPeakMemory)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
