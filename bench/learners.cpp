#include "budget.h"
#include "learners/neighbours.h"
#include "learners/regression.h"
#include "learners/svm.h"
#include "learners/svm_kernel.h"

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

void train(const Classes& data, KernelChoice kernel, double parameter, Random& random) {
    benchmark::DoNotOptimize(bvak_svmchoice(data.samples, data.labels, kernel, parameter, random));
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
    for (auto _ : state) train(data, KernelChoice::Gaussian, 0.1, random);
}

/// Three classifiers, each with dense Newton systems of order 2,001.
BUDGET(svm_gaussian_4000x10, 10'000) {
    Random random(1);
    const Classes data = threeClasses(4000, 10, random);
    for (auto _ : state) train(data, KernelChoice::Gaussian, 0.1, random);
}

/// The same on 8 threads: at least 2.5 times as fast as on one.
BUDGET(svm_gaussian_4000x10_on_8_threads, 4000) {
    Random random(1);
    const Classes data = threeClasses(4000, 10, random);
    onEightThreads(state, [&] { train(data, KernelChoice::Gaussian, 0.1, random); });
}

BUDGET(svm_polynomial_500x5000, 5000) {
    Random random(1);
    const Classes data = threeClasses(500, 5000, random);
    for (auto _ : state) train(data, KernelChoice::Polynomial, 2, random);
}

/// The polynomial kernel of the 500 x 5000 training with half its samples: products of 500 x 5000 x 250 in
/// blocks of their columns, on the free cores. "slowdown" at most 0.6 on three idle cores.
BUDGET(svm_polynomial_kernel_500x5000x250_on_free_cores, 150) {
    Random random(1);
    const Classes data = threeClasses(500, 5000, random);
    const arma::mat columns = data.samples.head_rows(250).t();
    onFreeCores(state, [&] {
        benchmark::DoNotOptimize(
            svmkernel(data.samples, columns, {KernelCode::Polynomial, 2}, Progress::none()).memptr());
    });
}

/// The Gaussian training on the free cores, "slowdown" as above.
BUDGET(svm_gaussian_4000x10_on_free_cores, 4000) {
    Random random(1);
    const Classes data = threeClasses(4000, 10, random);
    onFreeCores(state, [&] { train(data, KernelChoice::Gaussian, 0.1, random); });
}

BUDGET(svm_polynomial_500x5000_on_free_cores, 2500) {
    Random random(1);
    const Classes data = threeClasses(500, 5000, random);
    onFreeCores(state, [&] { train(data, KernelChoice::Polynomial, 2, random); });
}

/// The least squares of linear regression as the program runs it on the cores that it may use, with its rows
/// split into blocks among the free ones: on three idle cores "slowdown" at most 0.6.
BUDGET(regression_20000x800_on_free_cores, 1500) {
    const arma::mat data = Random(1).normalMatrix(20'000, 801);
    onFreeCores(state, [&] { benchmark::DoNotOptimize(mlrfit(data.head_cols(800), data.tail_cols(1))); });
}

/// Least squares of other shapes on the free cores, with "slowdown" as above: narrow, of many blocks, and
/// tall and narrow, whose blocks are chosen by the size that stays in the cache.
void leastSquaresOnFreeCores(benchmark::State& state, arma::uword rows, arma::uword columns) {
    const arma::mat data = Random(1).normalMatrix(rows, columns + 1);
    onFreeCores(state, [&] { benchmark::DoNotOptimize(mlrfit(data.head_cols(columns), data.tail_cols(1))); });
}

BUDGET(least_squares_50000x200_on_free_cores, 150) {
    leastSquaresOnFreeCores(state, 50'000, 199);
}

BUDGET(least_squares_1000000x10_on_free_cores, 50) {
    leastSquaresOnFreeCores(state, 1'000'000, 9);
}

}  // namespace brevak::learners
