#pragma once

#include <benchmark/benchmark.h>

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
