#include "budget.h"
#include "learners/neighbours.h"
#include "learners/svm.h"

namespace brevak::learners {

BUDGET(wknn0_5000_queries_on_5000x10, 150) {
    Random random(1);
    const arma::mat training = random.normalMatrix(5000, 11);
    const arma::mat queries = random.normalMatrix(5000, 11);
    for (auto _ : state) benchmark::DoNotOptimize(wknn0(training, queries));
}

BUDGET(svm_gaussian_1000x10, 400) {
    Random random(1);
    const arma::vec labels = arma::ceil(random.uniformMatrix(1000, 1) * 3);
    const arma::mat samples = random.normalMatrix(1000, 10).each_col() + labels;
    for (auto _ : state)
        benchmark::DoNotOptimize(bvak_svmchoice(samples, labels, KernelChoice::Gaussian, 0.1, random));
}

}  // namespace brevak::learners
