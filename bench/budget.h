#pragma once

#include <armadillo>
#include <benchmark/benchmark.h>

#include "platform/numeric/linear_algebra.h"

/// Defines a benchmark with the milliseconds that one iteration may take on the reference machine, where a
/// 1000 x 1000 matrix product takes 50 ms. The report sets the two side by side.
///
///     BUDGET(sort_100000, 150) {
///         const arma::vec values = ...;
///         for (auto _ : state) benchmark::DoNotOptimize(sortOrder(values));
///     }
#define BUDGET(name, milliseconds)                                                    \
    static void name##_body(benchmark::State& state);                                 \
    static void name##_run(benchmark::State& state) {                                 \
        name##_body(state);                                                           \
        state.counters["budget"] = (milliseconds);                                    \
    }                                                                                 \
    BENCHMARK(name##_run)->Name(#name)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    static void name##_body(benchmark::State& state)

namespace brevak {

/// Lets the dense library calls use `count` threads for as long as it lives.
class CoreCount {
public:
    explicit CoreCount(int count) : previous_(coreCount()) { setCoreCount(count); }
    ~CoreCount() { setCoreCount(previous_); }
    CoreCount(const CoreCount&) = delete;
    CoreCount& operator=(const CoreCount&) = delete;

private:
    int previous_;
};

/// Times `body` on 8 threads. Each iteration also runs it untimed on one, and the counter "speedup" reports
/// how many times faster the best run on 8 threads was than the best on one.
void onEightThreads(benchmark::State& state, const auto& body) {
    double oneThread = arma::datum::inf;
    double eightThreads = arma::datum::inf;
    arma::wall_clock clock;
    for (auto _ : state) {
        state.PauseTiming();
        clock.tic();
        body();
        oneThread = std::min(oneThread, clock.toc());
        state.ResumeTiming();
        const CoreCount cores(8);
        clock.tic();
        body();
        eightThreads = std::min(eightThreads, clock.toc());
    }
    state.counters["speedup"] = oneThread / eightThreads;
}

}  // namespace brevak
