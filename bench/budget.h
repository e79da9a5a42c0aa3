#pragma once

#include <armadillo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/numeric/free_cores.h"
#include "platform/numeric/linear_algebra.h"
#include "support/busy_cores.h"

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

/// Times `body` with at most `threads` threads. Each iteration also runs it untimed on one; gives how many
/// times faster the best run with the threads was than the best on one.
double againstOneThread(benchmark::State& state, int threads, const auto& body) {
    double oneThread = arma::datum::inf;
    double withThreads = arma::datum::inf;
    arma::wall_clock clock;
    for (auto _ : state) {
        state.PauseTiming();
        clock.tic();
        body();
        oneThread = std::min(oneThread, clock.toc());
        state.ResumeTiming();
        const CoreCount cores(threads);
        clock.tic();
        body();
        withThreads = std::min(withThreads, clock.toc());
    }
    return oneThread / withThreads;
}

/// Times `body` on 8 threads. The counter "speedup" reports how many times faster the best run on 8 threads
/// was than the best on one.
void onEightThreads(benchmark::State& state, const auto& body) {
    state.counters["speedup"] = againstOneThread(state, 8, body);
}

/// Keeps one process busy on each core named, by default every core that the program may use, for as long
/// as it lives, as another program's work would.
class BusyCores {
public:
    explicit BusyCores(const std::vector<int>& cores = test::allowedCores());

private:
    test::Spinners spinners_;
};

/// Runs the run that it is given, as it is.
inline constexpr auto asItIs = [](const auto& run) { run(); };

/// Times `body` on one thread and with at most `threads`, three runs of each an iteration in turn, as other
/// work on the machine makes them vary; the last run with the threads is timed. Each run is made inside
/// `around`, which may change the machine that it meets before the run and ends that as it returns. Gives how
/// many times as long the slowest run with the threads took as the run on one thread just before it: a budget
/// of the cores holds in every run, and a pair of runs meets the same machine.
template <typename Around = decltype(asItIs)>
double alternatingWithOneThread(benchmark::State& state, int threads, const auto& body,
                                const Around& around = asItIs) {
    double oneThread = arma::datum::inf;
    double slowdown = 0;
    arma::wall_clock clock;
    const auto run = [&](int count, bool timed = false) {
        const CoreCount cores(count);
        around([&] {
            if (timed) state.ResumeTiming();
            clock.tic();
            body();
            const double seconds = clock.toc();
            if (count == 1)
                oneThread = seconds;
            else
                slowdown = std::max(slowdown, seconds / oneThread);
        });
    };
    for (auto _ : state) {
        state.PauseTiming();
        for (int repeat = 0; repeat < 2; ++repeat) {
            run(1);
            run(threads);
        }
        run(1);
        run(threads, true);
    }
    return slowdown;
}

/// Times `body` with a thread per core while every core is busy elsewhere. The counter "slowdown" reports
/// how many times as long the slowest run with the threads took as the run on one thread before it.
void onBusyCores(benchmark::State& state, const auto& body) {
    const BusyCores busy;
    state.counters["slowdown"] =
        alternatingWithOneThread(state, static_cast<int>(std::thread::hardware_concurrency()), body);
}

/// The last three cores that the benchmark program may use, on which the benchmarks of shared cores run; none
/// where it may use fewer.
inline std::vector<int> lastThreeCores() {
    const std::vector<int> cores = test::allowedCores();
    if (cores.size() < 3) return {};
    return {cores.end() - 3, cores.end()};
}

/// Registers a benchmark that times itself (SetIterationTime) in one iteration, in milliseconds.
template <typename... Arguments>
benchmark::internal::Benchmark* registerTimedOnce(const std::string& name, Arguments&&... arguments) {
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Arguments>(arguments)...)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

/// Times `body` as the program runs it on the last three cores that it may use, while other work keeps two of
/// them busy, as a scheduler, a container or `taskset` may leave it. The counter "slowdown" reports how many
/// times as long the slowest run with a thread per free core took as the run on one thread before it.
void onThreeCoresTwoBusy(benchmark::State& state, const auto& body) {
    const std::vector<int> three = lastThreeCores();
    if (three.empty()) return state.SkipWithError("This needs three cores.");
    const test::AllowedCores allowed(three);
    const BusyCores busy({three[1], three[2]});
    state.counters["slowdown"] = alternatingWithOneThread(state, 3, body);
}

/// Times `body` as the program runs it on the last three cores that it may use, when other work takes two of
/// them `after` each run has begun, as a user who starts a build meanwhile does. The counter "slowdown"
/// reports how many times as long the slowest run with a thread per free core took as the run on one thread
/// before it, which met the same work.
void onThreeCoresTwoTakenDuringRun(benchmark::State& state, std::chrono::milliseconds after,
                                   const auto& body) {
    const std::vector<int> three = lastThreeCores();
    if (three.empty()) return state.SkipWithError("This needs three cores.");
    const test::AllowedCores allowed(three);
    state.counters["slowdown"] = alternatingWithOneThread(state, 3, body, [&](const auto& run) {
        // Long enough for the threads of the run before to fall asleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const test::Spinners busy({three[1], three[2]}, after);
        run();
    });
}

/// Times `body` as the program runs it on the last three cores that it may use, when other work takes two of
/// them while it runs, as a user meets it who starts a build meanwhile. The work begins at each of eight
/// moments in turn, from a twentieth to seven tenths of the time that `body` takes on one thread, and each
/// moment is met by a run on one thread and then by one with a thread per free core. The iteration's time is
/// that of the slowest run with the threads; the counter "slowdown" reports how many times as long the
/// slowest of them took as the run on one thread just before it, "one_thread_s" and "cores_s" the slowest
/// runs of each in seconds, "one_thread_spread" how many times as long the slowest run on one thread took as
/// the fastest, which is how far the machine's other work and the moment move runs without the threads, and
/// "idle_speedup" how many times faster the best of two runs with the threads was than the best of two on one
/// when nothing else runs on the three cores.
inline void onThreeCoresTwoTakenDuringCall(benchmark::State& state, const std::function<void()>& body) {
    const std::vector<int> three = lastThreeCores();
    if (three.empty()) return state.SkipWithError("This needs three cores.");
    const test::AllowedCores allowed(three);
    arma::wall_clock clock;
    const auto timed = [&](int threads, std::optional<std::chrono::milliseconds> after) {
        const CoreCount count(threads);
        // Long enough for the threads of the run before to fall asleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // As in a run, where the work before the call has read the cores lately.
        freeCores();
        std::optional<test::Spinners> busy;
        if (after) busy.emplace(std::vector<int>{three[1], three[2]}, *after);
        clock.tic();
        body();
        return clock.toc();
    };
    double idleOne = arma::datum::inf;
    double idleCores = arma::datum::inf;
    for (int repeat = 0; repeat < 2; ++repeat) {
        idleOne = std::min(idleOne, timed(1, std::nullopt));
        idleCores = std::min(idleCores, timed(3, std::nullopt));
    }
    double slowdown = 0;
    double fastestOne = arma::datum::inf;
    double slowestOne = 0;
    double slowestCores = 0;
    for (auto _ : state) {
        for (const double fraction : {0.05, 0.1, 0.15, 0.2, 0.3, 0.4, 0.5, 0.7}) {
            const std::chrono::milliseconds after(static_cast<long long>(1e3 * fraction * idleOne));
            const double oneThread = timed(1, after);
            const double withCores = timed(3, after);
            slowdown = std::max(slowdown, withCores / oneThread);
            fastestOne = std::min(fastestOne, oneThread);
            slowestOne = std::max(slowestOne, oneThread);
            slowestCores = std::max(slowestCores, withCores);
        }
        state.SetIterationTime(slowestCores);
    }
    state.counters["slowdown"] = slowdown;
    state.counters["one_thread_s"] = slowestOne;
    state.counters["one_thread_spread"] = slowestOne / fastestOne;
    state.counters["cores_s"] = slowestCores;
    state.counters["idle_speedup"] = idleOne / idleCores;
}

/// Times `body` with a thread per core that is free, as the program runs it. The counter "slowdown" reports
/// how many times as long the slowest run with the threads took as the run on one thread before it.
void onFreeCores(benchmark::State& state, const auto& body) {
    state.counters["slowdown"] =
        alternatingWithOneThread(state, static_cast<int>(std::thread::hardware_concurrency()), body);
}

}  // namespace brevak
