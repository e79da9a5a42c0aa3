#include "budget.h"
#include "learners/neighbours.h"
#include "learners/svm.h"
#include "platform/numeric/linear_algebra.h"

namespace brevak::learners {
namespace {

struct Classes {
    arma::mat samples;
    arma::vec labels;
};

/// Three classes of normal samples, apart by one standard deviation.
Classes threeClasses(arma::uword rows, arma::uword columns, Random& random) {
    arma::vec labels = arma::ceil(random.uniformMatrix(rows, 1) * 3);
    arma::mat samples = random.normalMatrix(rows, columns).each_col() + labels;
    return {std::move(samples), std::move(labels)};
}

/// Lets the dense steps use `count` threads for as long as it lives.
class CoreCount {
public:
    explicit CoreCount(int count) : previous_(coreCount()) { setCoreCount(count); }
    ~CoreCount() { setCoreCount(previous_); }
    CoreCount(const CoreCount&) = delete;
    CoreCount& operator=(const CoreCount&) = delete;

private:
    int previous_;
};

double trainingSeconds(const Classes& data, KernelChoice kernel, double parameter, Random& random) {
    arma::wall_clock clock;
    clock.tic();
    benchmark::DoNotOptimize(bvak_svmchoice(data.samples, data.labels, kernel, parameter, random));
    return clock.toc();
}

}  // namespace

BUDGET(wknn0_5000_queries_on_5000x10, 150) {
    Random random(1);
    const arma::mat training = random.normalMatrix(5000, 11);
    const arma::mat queries = random.normalMatrix(5000, 11);
    for (auto _ : state) benchmark::DoNotOptimize(wknn0(training, queries));
}

BUDGET(svm_gaussian_1000x10, 400) {
    Random random(1);
    const Classes data = threeClasses(1000, 10, random);
    for (auto _ : state) trainingSeconds(data, KernelChoice::Gaussian, 0.1, random);
}

BUDGET(svm_gaussian_4000x10, 3000) {
    Random random(1);
    const Classes data = threeClasses(4000, 10, random);
    for (auto _ : state) trainingSeconds(data, KernelChoice::Gaussian, 0.1, random);
}

/// The same on 8 threads, against the budget of at least 2.5 times faster than on one. The counter
/// "speedup" compares the two, each the best of the runs.
BUDGET(svm_gaussian_4000x10_on_8_threads, 1200) {
    Random random(1);
    const Classes data = threeClasses(4000, 10, random);
    double oneThread = arma::datum::inf;
    double eightThreads = arma::datum::inf;
    for (auto _ : state) {
        state.PauseTiming();
        oneThread = std::min(oneThread, trainingSeconds(data, KernelChoice::Gaussian, 0.1, random));
        state.ResumeTiming();
        const CoreCount cores(8);
        eightThreads = std::min(eightThreads, trainingSeconds(data, KernelChoice::Gaussian, 0.1, random));
    }
    state.counters["speedup"] = oneThread / eightThreads;
}

BUDGET(svm_polynomial_500x5000, 5000) {
    Random random(1);
    const Classes data = threeClasses(500, 5000, random);
    for (auto _ : state) trainingSeconds(data, KernelChoice::Polynomial, 2, random);
}

}  // namespace brevak::learners
