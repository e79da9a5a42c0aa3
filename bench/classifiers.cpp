#include "budget.h"
#include "ecos/classifiers/validation.h"
#include "platform/numeric/random.h"
#include "support/fixtures.h"

namespace brevak::ecos {

BUDGET(ecf_leave_one_out_wine, 100) {
    const arma::mat wine = test::example("wine.txt");
    for (auto _ : state) benchmark::DoNotOptimize(ecoscloo(wine, EcfParameters{}));
}

BUDGET(ecmc_leave_one_out_wine, 130) {
    const arma::mat wine = test::example("wine.txt");
    for (auto _ : state) benchmark::DoNotOptimize(ecoscloo(wine, EcmcParameters{}));
}

BUDGET(ecf_5000x10, 200) {
    Random random(1);
    const arma::vec labels = arma::ceil(random.uniformMatrix(5000, 1) * 3);
    const arma::mat data = arma::join_rows(random.normalMatrix(5000, 10).each_col() + labels, labels);
    for (auto _ : state) benchmark::DoNotOptimize(ecf41(data));
}

}  // namespace brevak::ecos
