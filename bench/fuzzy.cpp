#include "budget.h"
#include "ecos/denfis/denfis.h"
#include "ecos/efunn/efunn.h"
#include "support/fixtures.h"

namespace brevak::ecos {
namespace {

/// Uniform inputs and a smooth target of the first three.
arma::mat randomRegression(arma::uword samples, arma::uword inputs) {
    arma::arma_rng::set_seed(7);
    arma::mat data(samples, inputs + 1, arma::fill::randu);
    data.col(inputs) = arma::sin(3 * data.col(0)) + data.col(1) % data.col(2);
    return data;
}

}  // namespace

BUDGET(denfis_mackey_glass, 30) {
    const arma::mat series = test::example("mackey_glass.txt");
    Random random(1);
    for (auto _ : state) benchmark::DoNotOptimize(denfis1(series, {.dispmode = 0}, random));
}

BUDGET(efunn_mackey_glass, 5) {
    const arma::mat series = test::example("mackey_glass.txt");
    for (auto _ : state) benchmark::DoNotOptimize(efunn(series, {.dispmode = 0}));
}

BUDGET(efunn_training_5000x50, 1000) {
    const arma::mat data = randomRegression(5000, 50);
    for (auto _ : state) benchmark::DoNotOptimize(efunn(data, {.dispmode = 0}));
}

BUDGET(efunn_training_20000x50, 25000) {
    const arma::mat data = randomRegression(20000, 50);
    for (auto _ : state) benchmark::DoNotOptimize(efunn(data, {.dispmode = 0}));
}

BUDGET(denfis_training_2000x50, 7000) {
    const arma::mat data = randomRegression(2000, 50);
    Random random(1);
    for (auto _ : state) benchmark::DoNotOptimize(denfis1(data, {.dispmode = 0}, random));
}

/// Many middling products and inversions, a few million multiply-adds each, which the threads must leave
/// alone: "slowdown" at most 1.1.
BUDGET(denfis_training_120x220_on_free_cores, 1500) {
    const arma::mat data = randomRegression(120, 219);
    onFreeCores(state, [&] {
        Random random(1);
        benchmark::DoNotOptimize(denfis1(data, {.dispmode = 0}, random));
    });
}

}  // namespace brevak::ecos
