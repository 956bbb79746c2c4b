#pragma once

// Two sides of a comparison measured in the same run: the sides alternate over many rounds (which one goes
// first alternates too), both on one clock, and the ratio is the median of the rounds' ratios, so machine
// noise hits both sides alike and a disturbed round does not move the result.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace quindarex::bench {

// The calling thread's CPU time: for work done in-process on this thread.
struct ThreadCpuClock {
    static double now_ns() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
    }
};

// Wall time: for work spread over other threads and the network.
struct WallClock {
    static double now_ns() {
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

struct PairedRatio {
    double a_ns = 0;  // median time of one run of side a
    double b_ns = 0;  // median time of one run of side b
    double ratio = 0;
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The rounds of one comparison, for measurements that cannot be written as two plain calls.
class PairedRounds {
public:
    void add(double a_ns, double b_ns) {
        a_.push_back(a_ns);
        b_.push_back(b_ns);
        ratios_.push_back(a_ns / b_ns);
    }
    PairedRatio result() const { return PairedRatio{median(a_), median(b_), median(ratios_)}; }

private:
    std::vector<double> a_, b_, ratios_;
};

// Runs `a` and `b` `reps` times each per round, for `rounds` rounds. A side answers false when its work
// failed; the measurement then stops and answers nothing.
template <class Clock, class A, class B>
std::optional<PairedRatio> measure_pair(int rounds, int reps, A&& a, B&& b) {
    PairedRounds out;
    auto time_side = [reps](auto& side, double& t) {
        const double t0 = Clock::now_ns();
        for (int i = 0; i < reps; ++i) {
            if (!side()) return false;
        }
        t = (Clock::now_ns() - t0) / reps;
        return true;
    };
    for (int r = 0; r < rounds; ++r) {
        double ta = 0, tb = 0;
        const bool ok = r % 2 == 0 ? time_side(a, ta) && time_side(b, tb) : time_side(b, tb) && time_side(a, ta);
        if (!ok) return std::nullopt;
        out.add(ta, tb);
    }
    return out.result();
}

// Reports the ratio with its goal beside it; a busy machine can disturb a run, so a missed goal is
// labelled rather than failed.
inline void report(benchmark::State& state, const std::optional<PairedRatio>& r, const char* a_name, const char* b_name,
                   double goal) {
    if (!r) {
        state.SkipWithError("a side failed");
        return;
    }
    state.counters[std::string(a_name) + "_us"] = r->a_ns / 1e3;
    state.counters[std::string(b_name) + "_us"] = r->b_ns / 1e3;
    state.counters["ratio"] = r->ratio;
    state.counters["goal_at_most"] = goal;
    state.SetLabel(std::string(a_name) + "/" + std::string(b_name) +
                   (r->ratio <= goal ? " within the goal" : " OVER the goal"));
}

// Labels the case with a figure beside its goal, as "exit via host: 6.1 signatures (goal <= 8)"; scripts/run-bench
// gathers these labels at the end of its output. `unit` follows the number as it stands (" signatures", "x").
inline void report_goal(benchmark::State& state, const std::string& figure, double value, const std::string& unit,
                        double goal) {
    char text[256];
    std::snprintf(text, sizeof text, "%s: %.2f%s (goal <= %g%s)", figure.c_str(), value, unit.c_str(), goal,
                  value <= goal ? "" : ", OVER");
    state.counters["goal_figure"] = value;
    state.SetLabel(text);
}

}  // namespace quindarex::bench
