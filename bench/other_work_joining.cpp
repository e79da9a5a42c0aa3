#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "budget.h"
#include "learners/regression.h"
#include "learners/svm.h"
#include "learners/svm_kernel.h"
#include "networks/rbf_training.h"
#include "platform/neural/pca.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/random.h"
#include "projection/nlda.h"
#include "projection/projection.h"

// Each large library call of the program, and the analyses made of them, on three cores of which other work
// takes two while the call runs (onThreeCoresTwoTakenDuringCall): every run with the threads must take at
// most 1.5 times as long as the run on one thread beside it, which met the same work at the same moment.

namespace brevak {
namespace {

struct JoinedCall {
    const char* name;
    double budget;  ///< ms of the slowest run with the threads, on the reference machine
    /// Makes the data, and gives the call to time.
    std::function<std::function<void()>()> prepare;
};

arma::mat symmetricOf(arma::uword order) {
    const arma::mat factor = Random(1).normalMatrix(order, order);
    return factor + factor.t();
}

arma::mat positiveDefinite(arma::uword order) {
    const arma::mat factor = Random(1).normalMatrix(order, order);
    return factor.t() * factor + static_cast<double>(order) * arma::eye(order, order);
}

/// Data of `columns` normal variables and one of `count` classes in the last column.
arma::mat classes(arma::uword rows, arma::uword columns, double count = 5) {
    Random random(1);
    const arma::mat inputs = random.normalMatrix(rows, columns);
    return arma::join_rows(inputs, arma::ceil(count * random.uniformMatrix(rows, 1)));
}

template <typename Data, typename Call>
std::function<std::function<void()>()> on(Data make, Call call) {
    return [make, call] {
        auto data = std::make_shared<const decltype(make())>(make());
        return std::function<void()>([data, call] { call(*data); });
    };
}

const std::vector<JoinedCall> calls{
    // A product meets its threads once, and keeps them.
    {"product_2500x2500", 900,
     on([] { return Random(1).normalMatrix(2500, 2500); },
        [](const arma::mat& a) {
            arma::mat product;
            largeCall(std::pow(static_cast<double>(a.n_rows), 3), Progress::none(), [&] { product = a * a; });
            benchmark::DoNotOptimize(product.memptr());
        })},
    {"eigenpairs_1500x1500", 1200,
     on([] { return symmetricOf(1500); }, [](const arma::mat& a) { benchmark::DoNotOptimize(eig(a)); })},
    {"svd_4000x800", 1500,
     on([] { return Random(1).normalMatrix(4000, 800); },
        [](const arma::mat& a) { benchmark::DoNotOptimize(pinv(a)); })},
    {"lu_solve_3000x3000", 900,
     on([] { return Random(1).normalMatrix(3000, 3001); },
        [](const arma::mat& a) { benchmark::DoNotOptimize(mldivide(a.head_cols(3000), a.tail_cols(1))); })},
    {"lu_solve_2000x2000_700_sides", 900,
     on([] { return Random(1).normalMatrix(2000, 2700); },
        [](const arma::mat& a) { benchmark::DoNotOptimize(mldivide(a.head_cols(2000), a.tail_cols(700))); })},
    {"inverse_2500x2500", 1500,
     on([] { return Random(1).normalMatrix(2500, 2500); },
        [](const arma::mat& a) { benchmark::DoNotOptimize(invOrPinv(a)); })},
    // As the support vector training factors its Newton systems.
    {"cholesky_4000x4000", 900,
     on([] { return positiveDefinite(4000); },
        [](const arma::mat& a) {
            arma::mat root;
            const double order = static_cast<double>(a.n_rows);
            largeCall({order * order * order / 3, CallKind::Factorisation}, Progress::none(),
                      [&] { root = arma::chol(a); });
            benchmark::DoNotOptimize(root.memptr());
        })},
    // Least squares, as the linear regression fits its coefficients.
    {"regression_20000x800", 3000,
     on([] { return Random(1).normalMatrix(20'000, 801); },
        [](const arma::mat& a) {
            benchmark::DoNotOptimize(learners::mlrfit(a.head_cols(800), a.tail_cols(1)));
        })},
    // Three classifiers, each with dense Newton systems of order about 670.
    {"svm_gaussian_1000x10", 600,
     on([] { return classes(1000, 10, 3); },
        [](const arma::mat& data) {
            Random random(1);
            const arma::vec labels = data.col(10);
            const arma::mat samples = arma::mat(data.head_cols(10)).each_col() + labels;
            benchmark::DoNotOptimize(
                learners::bvak_svmchoice(samples, labels, learners::KernelChoice::Gaussian, 0.1, random));
        })},
    // The polynomial kernel's products, 500 x 5000 x 250 each, in blocks of their columns.
    {"svm_polynomial_kernel_500x5000x250", 150,
     on([] { return Random(1).normalMatrix(500, 5000); },
        [](const arma::mat& samples) {
            const arma::mat columns = samples.head_rows(250).t();
            benchmark::DoNotOptimize(
                learners::svmkernel(samples, columns, {learners::KernelCode::Polynomial, 2}, Progress::none())
                    .memptr());
        })},
    {"svm_polynomial_500x5000", 2500,
     on([] { return classes(500, 5000, 3); },
        [](const arma::mat& data) {
            Random random(1);
            const arma::vec labels = data.col(5000);
            const arma::mat samples = arma::mat(data.head_cols(5000)).each_col() + labels;
            benchmark::DoNotOptimize(
                learners::bvak_svmchoice(samples, labels, learners::KernelChoice::Polynomial, 2, random));
        })},
    // The output weights of 200 centres by a pseudo-inverse.
    {"rbf_training_20000x20_200_hidden", 900,
     on([] { return Random(1).normalMatrix(20'000, 23); },
        [](const arma::mat& data) {
            Random random(1);
            const networks::RbfNetwork net = networks::rbf(20, 200, 3, "gaussian", random);
            const networks::TrainingOptions options{.display = networks::Display::Silent, .cycles = 10};
            benchmark::DoNotOptimize(
                networks::rbftrain(net, options, data.head_cols(20), data.tail_cols(3), random));
        })},
    {"pca_5000x1000", 900,
     on([] { return Random(1).normalMatrix(5000, 1000); },
        [](const arma::mat& data) { benchmark::DoNotOptimize(pca(data)); })},
    {"pca_projection_100x10000", 2000,
     on([] { return Random(1).normalMatrix(100, 10'000); },
        [](const arma::mat& data) {
            benchmark::DoNotOptimize(projection::principalProjection(data, false));
        })},
    {"lda_5000x1000", 3000,
     on([] { return classes(5000, 1000); },
        [](const arma::mat& data) { benchmark::DoNotOptimize(projection::nlda(data)); })},
};

/// Starts back to back, as cross-validation fits one model after another: six least squares of 50,000 x 200
/// on the last three cores, each begun as the threads of the one before end. The iteration's time is that of
/// the slowest; the counter "slowdown" reports how many times as long it took as the fastest of three on one
/// thread before them, and "least_threads" the fewest threads that one took, 3 where nothing else runs on the
/// cores: the threads just ended are the program's own, and leave their cores free.
void startAfterStart(benchmark::State& state) {
    const std::vector<int> three = lastThreeCores();
    if (three.empty()) return state.SkipWithError("This needs three cores.");
    const test::AllowedCores allowed(three);
    const arma::mat data = Random(1).normalMatrix(50'000, 201);
    const arma::mat inputs = data.head_cols(200);
    const arma::mat targets = data.tail_cols(1);
    arma::wall_clock clock;
    const auto solved = [&] {
        clock.tic();
        benchmark::DoNotOptimize(mldivide(inputs, targets));
        return clock.toc();
    };
    double oneThread = arma::datum::inf;
    {
        const CoreCount one(1);
        for (int run = 0; run < 3; ++run) oneThread = std::min(oneThread, solved());
    }
    const CoreCount cores(3);
    double slowest = 0;
    int leastThreads = 3;
    for (auto _ : state) {
        for (int start = 0; start < 6; ++start) {
            // The count that the solve goes by, as a count stands for the 20 ms after it.
            leastThreads = std::min(leastThreads, freeCores());
            slowest = std::max(slowest, solved());
        }
        state.SetIterationTime(slowest);
    }
    state.counters["slowdown"] = slowest / oneThread;
    state.counters["one_thread_s"] = oneThread;
    state.counters["least_threads"] = leastThreads;
}

[[maybe_unused]] const bool registered = [] {
    registerTimedOnce("least_squares_50000x200_start_after_start", [](benchmark::State& state) {
        startAfterStart(state);
        state.counters["budget"] = 150;
    });
    for (const JoinedCall& call : calls) {
        registerTimedOnce(std::string(call.name) + "_other_work_joining", [&call](benchmark::State& state) {
            const std::function<void()> body = call.prepare();
            onThreeCoresTwoTakenDuringCall(state, body);
            state.counters["budget"] = call.budget;
        });
    }
    return true;
}();

}  // namespace
}  // namespace brevak
