#include "platform/numeric/linear_algebra.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/numeric/free_cores.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"

extern "C" {
void openblas_set_num_threads(int count);
int openblas_get_num_threads();
// Ends OpenBLAS's threads; the next call that takes threads begins them again.
int blas_thread_shutdown_();
// Applies the orthogonal factor of a QR factorisation without forming it.
void dormqr_(const char* side, const char* transpose, const int* m, const int* n, const int* k,
             const double* a, const int* lda, const double* tau, double* c, const int* ldc, double* work,
             const int* workSize, int* info, std::size_t sideLength, std::size_t transposeLength);
}

namespace brevak {
namespace {

/// Set once, before the first call leaves only one thread: what the environment or the machine offers.
int& threadsForCores() {
    static int count = std::max(openblas_get_num_threads(), 1);
    return count;
}

/// The thread that owns every value: the first to ask for the count.
std::thread::id owningThread() {
    static const std::thread::id owner = std::this_thread::get_id();
    return owner;
}

/// Given by the user, the count holds whatever else the machine runs.
LimitedBy& limit() {
    static LimitedBy given =
        std::getenv("OPENBLAS_NUM_THREADS") != nullptr ? LimitedBy::Nothing : LimitedBy::FreeCores;
    return given;
}

/// The scopes whose threads are in force.
int engagedScopes = 0;
/// The calls that run on workers, which the owning thread counts.
int callsOnWorkers = 0;

arma::mat notANumber(arma::uword rows, arma::uword columns) {
    return arma::mat(rows, columns, arma::fill::value(arma::datum::nan));
}

double cube(arma::uword size) {
    const auto value = static_cast<double>(size);
    return value * value * value;
}

arma::mat solveSquare(const arma::mat& a, const arma::mat& b, Progress& progress) {
    auto order = static_cast<arma::blas_int>(a.n_rows);
    auto sides = static_cast<arma::blas_int>(b.n_cols);
    arma::blas_int factored = 0;
    std::vector<arma::blas_int> pivots(a.n_rows);
    arma::mat factors;
    double condition = 0;
    // The reciprocal condition comes from the same factors, so it belongs to their call.
    largeCall({cube(a.n_rows) / 3, CallKind::Factorisation}, progress, [&] {
        factors = a;  // a copy of a large system takes a while of its own
        char norm = '1';
        std::vector<double> work(4 * a.n_rows);
        std::vector<arma::blas_int> integers(a.n_rows);
        const double size = arma::lapack::lange(&norm, &order, &order, factors.memptr(), &order, work.data());
        arma::lapack::getrf(&order, &order, factors.memptr(), &order, pivots.data(), &factored);
        if (factored != 0) return;
        arma::blas_int estimated = 0;
        arma::lapack::gecon(&norm, &order, factors.memptr(), &order, &size, &condition, work.data(),
                            integers.data(), &estimated);
        if (estimated != 0) condition = 0;
    });
    arma::mat x = b;
    if (factored == 0) {
        // The solves of the right-hand sides are products: the threads share the sides out, and meet once.
        largeCall(static_cast<double>(a.n_elem) * static_cast<double>(b.n_cols), progress, [&] {
            char plain = 'N';
            arma::blas_int solved = 0;
            arma::lapack::getrs(&plain, &order, &sides, factors.memptr(), &order, pivots.data(), x.memptr(),
                                &order, &solved);
        });
    }
    if (factored != 0 || condition < arma::datum::eps)
        std::cout << "Warning: Matrix is singular to working precision.\n";
    return factored == 0 ? x : notANumber(a.n_cols, b.n_cols);
}

/// Applies the reflectors on the calling thread's terms, in no scope of its own.
void reflect(const char* side, const char* transpose, const arma::mat& reflectors, const arma::vec& scales,
             arma::mat& matrix) {
    if (matrix.is_empty() || scales.is_empty()) return;
    const int rows = static_cast<int>(matrix.n_rows);
    const int columns = static_cast<int>(matrix.n_cols);
    const int count = static_cast<int>(scales.n_elem);
    const int order = static_cast<int>(reflectors.n_rows);
    constexpr int blockSize = 64;
    int workSize = (std::max(rows, columns) + blockSize + 1) * (blockSize + 2);
    std::vector<double> work(static_cast<std::size_t>(workSize));
    int info = 0;
    dormqr_(side, transpose, &rows, &columns, &count, reflectors.memptr(), &order, scales.memptr(),
            matrix.memptr(), &rows, work.data(), &workSize, &info, 1, 1);
}

}  // namespace

void applyReflectors(const char* side, const char* transpose, const arma::mat& reflectors,
                     const arma::vec& scales, arma::mat& matrix) {
    // The reflectors are applied a block at a time, and each block is formed column by column.
    const UsingCores cores(
        {static_cast<double>(matrix.n_elem) * static_cast<double>(scales.n_elem), CallKind::Factorisation});
    reflect(side, transpose, reflectors, scales, matrix);
}

namespace {

arma::mat basicSolution(const arma::mat& a, arma::mat b, Progress& progress) {
    int rows = static_cast<int>(a.n_rows);
    int columns = static_cast<int>(a.n_cols);
    const int sides = static_cast<int>(b.n_cols);
    const int steps = std::min(rows, columns);
    constexpr int blockSize = 64;
    int workSize = (std::max(columns, sides) + blockSize + 1) * (blockSize + 2);
    int info = 0;
    std::vector<int> pivots(columns);
    arma::vec tau(steps);
    std::vector<double> work(workSize);

    arma::mat qr;
    const double multiplyAdds = static_cast<double>(a.n_elem) * static_cast<double>(steps + sides);
    largeCall({multiplyAdds, CallKind::Factorisation}, progress, [&] {
        qr = a;  // a copy of a large system takes a while of its own
        arma::lapack::geqp3(&rows, &columns, qr.memptr(), &rows, pivots.data(), tau.memptr(), work.data(),
                            &workSize, &info);
        // Q' b, without the whole m x m factor Q that Armadillo's own pivoted QR would form.
        reflect("L", "T", qr, tau, b);
    });

    const double tolerance = std::max(rows, columns) * arma::datum::eps * std::abs(qr(0, 0));
    int rank = 0;
    while (rank < steps && std::abs(qr(rank, rank)) > tolerance) ++rank;
    if (rank < steps) std::cout << "Warning: Rank deficient, rank = " << rank << ".\n";

    arma::mat x(qr.n_cols, b.n_cols, arma::fill::zeros);
    for (int side = 0; side < sides; ++side) {
        for (int i = rank - 1; i >= 0; --i) {
            double rest = b(i, side);
            for (int j = i + 1; j < rank; ++j) rest -= qr(i, j) * x(pivots[j] - 1, side);
            x(pivots[i] - 1, side) = rest / qr(i, i);
        }
    }
    return x;
}

}  // namespace

arma::mat mldivide(const arma::mat& a, const arma::mat& b, Progress& progress) {
    if (a.n_rows != b.n_rows) throw Refusal("Matrix dimensions must agree.");
    if (a.is_empty() || b.is_empty()) return arma::zeros(a.n_cols, b.n_cols);
    if (!a.is_finite()) return notANumber(a.n_cols, b.n_cols);
    return a.is_square() ? solveSquare(a, b, progress) : basicSolution(a, b, progress);
}

arma::mat pinv(const arma::mat& a, Progress& progress) {
    if (a.is_empty()) return arma::zeros(a.n_cols, a.n_rows);
    if (!a.is_finite()) return notANumber(a.n_cols, a.n_rows);
    arma::mat u;
    arma::vec s;
    arma::mat v;
    bool decomposed = false;
    const double work = static_cast<double>(a.n_elem) * static_cast<double>(std::min(a.n_rows, a.n_cols));
    largeCall({work, CallKind::SingularValues}, progress, [&] { decomposed = arma::svd_econ(u, s, v, a); });
    if (!decomposed) return notANumber(a.n_cols, a.n_rows);
    const double tolerance = static_cast<double>(std::max(a.n_rows, a.n_cols)) * arma::datum::eps * s[0];
    for (arma::uword i = 0; i < s.n_elem; ++i) v.col(i) *= s[i] > tolerance ? 1 / s[i] : 0;
    arma::mat inverse;
    largeCall(work, progress, [&] { inverse = v * u.t(); });
    return inverse;
}

arma::mat invOrPinv(const arma::mat& square, Progress& progress) {
    if (square.is_finite()) {
        arma::mat inverse;
        bool inverted = false;
        largeCall({cube(square.n_rows), CallKind::Factorisation}, progress,
                  [&] { inverted = arma::inv(inverse, square); });
        if (inverted) {
            const double condition = arma::norm(square, 1) * arma::norm(inverse, 1);
            if (condition * static_cast<double>(square.n_rows) * arma::datum::eps < 1) return inverse;
        }
    }
    return brevak::pinv(square, progress);
}

Eigenpairs eig(const arma::mat& symmetric, Progress& progress) {
    Eigenpairs pairs;
    bool decomposed = false;
    if (symmetric.is_finite()) {
        largeCall({cube(symmetric.n_rows) / 3, CallKind::Factorisation}, progress,
                  [&] { decomposed = arma::eig_sym(pairs.values, pairs.vectors, symmetric); });
    }
    if (!decomposed) return {notANumber(symmetric.n_rows, 1), notANumber(symmetric.n_rows, symmetric.n_rows)};
    pairs.values = arma::reverse(pairs.values);
    pairs.vectors = arma::fliplr(pairs.vectors);
    makeLargestEntriesPositive(pairs.vectors);
    return pairs;
}

void makeLargestEntriesPositive(arma::mat& vectors) {
    for (arma::uword column = 0; column < vectors.n_cols; ++column) {
        const arma::uword largest = maximum(arma::abs(vectors.col(column))).index;
        if (vectors(largest, column) < 0) vectors.col(column) *= -1;
    }
}

void computeOnOneThread() {
    threadsForCores();
    owningThread();
    openblas_set_num_threads(1);
}

int coreCount() {
    return threadsForCores();
}

void setCoreCount(int count) {
    threadsForCores() = std::max(count, 1);
}

LimitedBy coreLimit() {
    return limit();
}

void setCoreLimit(LimitedBy limitedBy) {
    limit() = limitedBy;
}

namespace {

/// The threads that the last scope took by the free cores.
int threadsLastTaken = 1;

/// After each call, OpenBLAS's threads go on spinning for about a tenth of a second, waiting for the next. On
/// cores that other work has taken meanwhile they hold up nothing of ours, but the scheduler balances them
/// onto the core of the thread of control as well, which then runs at half its pace: a run of many products
/// lost half as much time again so. So once the count of free cores falls, they are ended at once.
void endSpinningThreadsWhenCoresAreTaken(int threads) {
    if (threads < threadsLastTaken) blas_thread_shutdown_();
    threadsLastTaken = threads;
}

}  // namespace

CallOnWorkerThread::CallOnWorkerThread() {
    ++callsOnWorkers;
}

CallOnWorkerThread::~CallOnWorkerThread() {
    --callsOnWorkers;
}

UsingCores::UsingCores(CallWork work) {
    if (threadsForCores() == 1 || std::this_thread::get_id() != owningThread() || callsOnWorkers > 0) return;
    if (work.kind != CallKind::Product && limit() == LimitedBy::FreeCores) {
        // A decomposition keeps to one thread, even inside a scope that took threads: those come back after
        // it.
        if (engagedScopes == 0) return;
        threadsAfter_ = openblas_get_num_threads();
        scopesAfter_ = std::exchange(engagedScopes, 0);
        openblas_set_num_threads(1);
        return;
    }
    if (work.work < leastWork(work.kind)) return;
    if (engagedScopes == 0) {
        const int threads = limit() == LimitedBy::Nothing
                                ? threadsForCores()
                                : std::min(threadsForCores(), freeCores(work.work >= worthWatching));
        if (limit() == LimitedBy::FreeCores) endSpinningThreadsWhenCoresAreTaken(threads);
        if (threads == 1) return;
        openblas_set_num_threads(threads);
    }
    engaged_ = true;
    ++engagedScopes;
}

UsingCores::~UsingCores() {
    if (threadsAfter_ > 0) {
        openblas_set_num_threads(threadsAfter_);
        engagedScopes = scopesAfter_;
        return;
    }
    if (!engaged_ || --engagedScopes > 0) return;
    openblas_set_num_threads(1);
}

void largeCall(CallWork work, Progress& progress, const std::function<void()>& call) {
    const UsingCores cores(work);
    if (work.work < UsingCores::longWork) return call();
    progress.runLong(call);
}

}  // namespace brevak
