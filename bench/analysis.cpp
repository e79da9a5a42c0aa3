#include <sstream>

#include "budget.h"
#include "features/bicluster.h"
#include "features/correlation.h"
#include "platform/neural/pca.h"
#include "platform/numeric/free_cores.h"
#include "platform/numeric/random.h"
#include "projection/nlda.h"
#include "projection/projection.h"

using namespace brevak;

BUDGET(pca_5000x1000, 450) {
    const arma::mat data = Random(1).normalMatrix(5000, 1000);
    for (auto _ : state) benchmark::DoNotOptimize(pca(data));
}

/// More variables than samples: the window's projection, with every vector a view could ask for.
BUDGET(pca_projection_100x10000, 2000) {
    const arma::mat data = Random(1).normalMatrix(100, 10'000);
    for (auto _ : state) benchmark::DoNotOptimize(projection::principalProjection(data, false));
}

BUDGET(correlation_5000x1000, 400) {
    const arma::mat data = Random(1).normalMatrix(5000, 1000);
    for (auto _ : state) benchmark::DoNotOptimize(features::corrcoef(data));
}

// The same on 8 threads, to see what the cores give; their budgets are those of one.
BUDGET(pca_5000x1000_on_8_threads, 450) {
    const arma::mat data = Random(1).normalMatrix(5000, 1000);
    onEightThreads(state, [&] { benchmark::DoNotOptimize(pca(data)); });
}

/// As the program runs it on an idle machine: "slowdown" at most 0.5, at least twice as fast as on one
/// thread.
BUDGET(pca_5000x1000_on_free_cores, 450) {
    const arma::mat data = Random(1).normalMatrix(5000, 1000);
    onFreeCores(state, [&] { benchmark::DoNotOptimize(pca(data)); });
}

/// With every core busy elsewhere the threads gain nothing, and must lose little: "slowdown" at most 1.25.
/// The time itself is that of a core shared with another process.
BUDGET(pca_5000x1000_on_busy_cores, 900) {
    const arma::mat data = Random(1).normalMatrix(5000, 1000);
    onBusyCores(state, [&] { benchmark::DoNotOptimize(pca(data)); });
}

/// On three cores, two of them busy elsewhere, the threads must lose little against one: "slowdown" at most
/// 1.25. The time is that of PCA on the free core.
BUDGET(pca_5000x1000_on_three_cores_two_busy, 450) {
    const arma::mat data = Random(1).normalMatrix(5000, 1000);
    onThreeCoresTwoBusy(state, [&] { benchmark::DoNotOptimize(pca(data)); });
}

/// A hundred counts of the free cores, as each large call begins with one: each at most 0.2 ms, as long as
/// the least product that takes the cores. Each follows 25 ms of products on one thread, so that it reads the
/// system rather than stands on the last count, as in a run. "microseconds" is the mean cost of one.
static void free_core_count_x100(benchmark::State& state) {
    const arma::mat factor = Random(1).normalMatrix(200, 200);
    // The first may watch the cores for 15 ms, as nothing tells yet what runs on them.
    freeCores();
    arma::wall_clock clock;
    double seconds = 0;
    for (auto _ : state) {
        double counting = 0;
        for (int count = 0; count < 100; ++count) {
            clock.tic();
            while (clock.toc() < 0.025) benchmark::DoNotOptimize(arma::mat(factor * factor).memptr());
            clock.tic();
            benchmark::DoNotOptimize(freeCores());
            counting += clock.toc();
        }
        state.SetIterationTime(counting);
        seconds += counting;
    }
    state.counters["budget"] = 20;
    state.counters["microseconds"] = 1e4 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(free_core_count_x100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

BUDGET(correlation_5000x1000_on_8_threads, 400) {
    const arma::mat data = Random(1).normalMatrix(5000, 1000);
    onEightThreads(state, [&] { benchmark::DoNotOptimize(features::corrcoef(data)); });
}

BUDGET(lda_5000x500_on_8_threads, 400) {
    Random random(1);
    const arma::vec labels = arma::ceil(5 * random.uniformMatrix(5000, 1));
    const arma::mat data = arma::join_rows(random.normalMatrix(5000, 500), labels);
    onEightThreads(state, [&] { benchmark::DoNotOptimize(projection::nlda(data)); });
}

BUDGET(lda_2000x100, 60) {
    Random random(1);
    const arma::vec labels = arma::ceil(5 * random.uniformMatrix(2000, 1));
    const arma::mat data = arma::join_rows(random.normalMatrix(2000, 100), labels);
    for (auto _ : state) benchmark::DoNotOptimize(projection::nlda(data));
}

BUDGET(bicluster_2000x50, 80) {
    const arma::mat data = Random(1).normalMatrix(2000, 50);
    for (auto _ : state) {
        std::ostringstream console;
        benchmark::DoNotOptimize(features::bicluster(data, 0.5, console));
    }
}
