#include "budget.h"
#include "ecos/classifiers/validation.h"
#include "support/fixtures.h"
#include "support/windows/any_module.h"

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
    const arma::mat data = test::overlappingClasses(5000);
    for (auto _ : state) benchmark::DoNotOptimize(ecf41(data));
}

}  // namespace brevak::ecos
