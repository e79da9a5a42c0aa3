#include "budget.h"
#include "ecos/denfis/denfis.h"
#include "ecos/efunn/efunn.h"
#include "support/fixtures.h"

namespace brevak::ecos {

BUDGET(denfis_mackey_glass, 30) {
    const arma::mat series = test::example("mackey_glass.txt");
    Random random(1);
    for (auto _ : state) benchmark::DoNotOptimize(denfis1(series, {.dispmode = 0}, random));
}

BUDGET(efunn_mackey_glass, 5) {
    const arma::mat series = test::example("mackey_glass.txt");
    for (auto _ : state) benchmark::DoNotOptimize(efunn(series, {.dispmode = 0}));
}

}  // namespace brevak::ecos
