#include <sstream>

#include "budget.h"
#include "features/bicluster.h"
#include "features/correlation.h"
#include "platform/neural/pca.h"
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
