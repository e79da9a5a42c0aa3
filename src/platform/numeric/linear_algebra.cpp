#include "platform/numeric/linear_algebra.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <iostream>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <system_error>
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
// The QR factors of a triangle stacked on a pentagon (here another triangle), and the application of their Q.
void dtpqrt_(const int* m, const int* n, const int* l, const int* blockSize, double* a, const int* lda,
             double* b, const int* ldb, double* t, const int* ldt, double* work, int* info);
void dtpmqrt_(const char* side, const char* transpose, const int* m, const int* n, const int* k, const int* l,
              const int* blockSize, const double* v, const int* ldv, const double* t, const int* ldt,
              double* a, const int* lda, double* b, const int* ldb, double* work, int* info,
              std::size_t sideLength, std::size_t transposeLength);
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
        // The solves of the right-hand sides cost at most as much as the factors for as many sides as
        // unknowns, and the library splits their sums by thread.
        largeCall({static_cast<double>(a.n_elem) * static_cast<double>(b.n_cols), CallKind::Summed}, progress,
                  [&] {
                      char plain = 'N';
                      arma::blas_int solved = 0;
                      arma::lapack::getrs(&plain, &order, &sides, factors.memptr(), &order, pivots.data(),
                                          x.memptr(), &order, &solved);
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

/// The basic solution from a factorisation with column pivoting: R in the upper triangle of `triangle`, the
/// columns in their order in `pivots` (from 1), and Q' b in the first rows of `reflected`. The tolerance
/// counts the system's own `rows`, whatever the factorisation was made of.
arma::mat basicFromPivoted(const arma::mat& triangle, const std::vector<int>& pivots,
                           const arma::mat& reflected, arma::uword rows) {
    const auto steps = static_cast<int>(std::min(triangle.n_rows, triangle.n_cols));
    const double tolerance = static_cast<double>(std::max<arma::uword>(rows, triangle.n_cols)) *
                             arma::datum::eps * std::abs(triangle(0, 0));
    int rank = 0;
    while (rank < steps && std::abs(triangle(rank, rank)) > tolerance) ++rank;
    if (rank < steps) std::cout << "Warning: Rank deficient, rank = " << rank << ".\n";

    arma::mat x(triangle.n_cols, reflected.n_cols, arma::fill::zeros);
    for (arma::uword side = 0; side < reflected.n_cols; ++side) {
        for (int i = rank - 1; i >= 0; --i) {
            double rest = reflected(i, side);
            for (int j = i + 1; j < rank; ++j) rest -= triangle(i, j) * x(pivots[j] - 1, side);
            x(pivots[i] - 1, side) = rest / triangle(i, i);
        }
    }
    return x;
}

/// Factors `factored` in place with column pivoting and applies its Q' to `sides`; gives the pivots.
std::vector<int> pivotedFactors(arma::mat& factored, arma::mat& sides) {
    int rows = static_cast<int>(factored.n_rows);
    int columns = static_cast<int>(factored.n_cols);
    constexpr int blockSize = 64;
    int workSize = (std::max(columns, static_cast<int>(sides.n_cols)) + blockSize + 1) * (blockSize + 2);
    int info = 0;
    std::vector<int> pivots(factored.n_cols);
    arma::vec tau(std::min(factored.n_rows, factored.n_cols));
    std::vector<double> work(workSize);
    arma::lapack::geqp3(&rows, &columns, factored.memptr(), &rows, pivots.data(), tau.memptr(), work.data(),
                        &workSize, &info);
    // Q' b, without the whole m x m factor Q that Armadillo's own pivoted QR would form.
    reflect("L", "T", factored, tau, sides);
    return pivots;
}

/// What a block of rows of a tall system reduces to: R of its QR factors, and Q' b of its sides, each of as
/// many rows as the system has columns.
struct RowTriangle {
    arma::mat r;  ///< columns x columns, upper triangular
    arma::mat reflectedSides;
};

/// The triangle of the rows `first` to `last` of the system, by plain Householder QR, on the calling thread.
RowTriangle blockTriangle(const arma::mat& a, const arma::mat& b, arma::uword first, arma::uword last) {
    arma::mat block = a.rows(first, last);
    arma::mat sides = b.rows(first, last);
    int rows = static_cast<int>(block.n_rows);
    int columns = static_cast<int>(block.n_cols);
    arma::vec tau(block.n_cols);
    int workSize = columns * 64;
    std::vector<double> work(static_cast<std::size_t>(workSize));
    int info = 0;
    arma::lapack::geqrf(&rows, &columns, block.memptr(), &rows, tau.memptr(), work.data(), &workSize, &info);
    reflect("L", "T", block, tau, sides);
    return {arma::trimatu(block.head_rows(block.n_cols)), sides.head_rows(block.n_cols)};
}

/// Meets two triangles into `upper`: the QR factors of the one stacked on the other, which keeps the second's
/// zeros below its diagonal (about 2/3 columns³ multiply-adds, a fifth of a plain QR of the stack).
void meetTriangles(RowTriangle& upper, RowTriangle& lower) {
    int order = static_cast<int>(upper.r.n_cols);
    int sides = static_cast<int>(upper.reflectedSides.n_cols);
    int blockSize = std::min(order, 32);
    arma::mat scales(static_cast<arma::uword>(blockSize), upper.r.n_cols);
    std::vector<double> work(static_cast<std::size_t>(blockSize) * std::max(order, sides));
    int info = 0;
    dtpqrt_(&order, &order, &order, &blockSize, upper.r.memptr(), &order, lower.r.memptr(), &order,
            scales.memptr(), &blockSize, work.data(), &info);
    if (sides == 0) return;
    dtpmqrt_("L", "T", &order, &sides, &order, &order, &blockSize, lower.r.memptr(), &order, scales.memptr(),
             &blockSize, upper.reflectedSides.memptr(), &order, lower.reflectedSides.memptr(), &order,
             work.data(), &info, 1, 1);
}

/// The blocks of rows that a system of `rows` x `columns` is split into for `threads` threads: four a thread,
/// so that a thread that other work slows down holds up the end by a small block only, and more where a block
/// would hold over 2^17 values (1 MB), as the reflectors of a narrow block pass over its columns again and
/// again, which keeps them in the cache (a million rows of 10 columns on three threads took 0.29 s in blocks
/// of 83,000 rows, 0.036 s in blocks of 13,000). None has fewer than four times as many rows as columns, nor
/// fewer than 512, so that meeting its triangle, about 2/3 columns³ multiply-adds, costs at most a tenth of
/// factoring it. One block is the whole system.
arma::uword rowBlocks(arma::uword rows, arma::uword columns, int threads) {
    if (threads < 2) return 1;
    constexpr arma::uword mostValues = 1 << 17;
    const arma::uword leastRows = std::max<arma::uword>(4 * columns, 512);
    const arma::uword wanted =
        std::max<arma::uword>(4 * static_cast<arma::uword>(threads), rows * columns / mostValues + 1);
    return std::max<arma::uword>(std::min(rows / leastRows, wanted), 1);
}

/// The rows of a tall system split into `blocks`, factored by `threads` threads that take the blocks in turn
/// and meet their triangles in pairs, in a tree whose shape follows the blocks alone, so that the figures do
/// not depend on which thread took which. Each thread calls the library on one thread of its own; none
/// touches anything but the system and its own triangles. Gives the triangle of the whole system.
RowTriangle triangleInBlocks(const arma::mat& a, const arma::mat& b, arma::uword blocks, int threads) {
    struct Node {
        arma::uword first = 0;  ///< of a leaf, its rows
        arma::uword last = 0;
        std::size_t upper = 0;  ///< of a meeting, the nodes that it meets
        std::size_t lower = 0;
        std::size_t parent = 0;
        int waiting = 0;  ///< of a meeting, the nodes not yet done
        RowTriangle triangle;
    };
    std::vector<Node> nodes(blocks);
    std::vector<std::size_t> level(blocks);
    for (arma::uword block = 0; block < blocks; ++block) {
        nodes[block].first = a.n_rows * block / blocks;
        nodes[block].last = a.n_rows * (block + 1) / blocks - 1;
        level[block] = block;
    }
    while (level.size() > 1) {
        std::vector<std::size_t> next;
        for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
            next.push_back(nodes.size());
            nodes[level[i]].parent = nodes[level[i + 1]].parent = nodes.size();
            nodes.push_back({.upper = level[i], .lower = level[i + 1], .waiting = 2});
        }
        if (level.size() % 2 == 1) next.push_back(level.back());
        level = std::move(next);
    }
    const std::size_t root = nodes.size() - 1;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::size_t> ready(blocks);
    std::iota(ready.begin(), ready.end(), std::size_t{0});
    bool finished = false;
    std::exception_ptr failure;
    const auto work = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return finished || !ready.empty(); });
            if (finished) return;
            const std::size_t index = ready.front();
            ready.pop_front();
            Node& node = nodes[index];
            lock.unlock();
            try {
                if (index < blocks) {
                    node.triangle = blockTriangle(a, b, node.first, node.last);
                } else {
                    meetTriangles(nodes[node.upper].triangle, nodes[node.lower].triangle);
                    node.triangle = std::move(nodes[node.upper].triangle);
                    nodes[node.lower].triangle = {};
                }
            } catch (...) {
                lock.lock();
                failure = std::current_exception();
                finished = true;
                changed.notify_all();
                return;
            }
            lock.lock();
            if (index == root) {
                finished = true;
                changed.notify_all();
                return;
            }
            // A meeting goes first, so that the triangles met are let go soon.
            if (--nodes[node.parent].waiting == 0) {
                ready.push_front(node.parent);
                changed.notify_one();
            }
        }
    };
    std::vector<std::jthread> others;
    try {
        for (int thread = 1; thread < threads; ++thread) others.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads take the blocks.
    }
    work();
    for (std::jthread& other : others) other.join();
    if (failure) std::rethrow_exception(failure);
    return std::move(nodes[root].triangle);
}

/// The basic least-squares solution, with the rows split among `threads` threads where the system is tall
/// enough to repay that.
arma::mat basicSolution(const arma::mat& a, arma::mat b, int threads, Progress& progress) {
    const arma::uword steps = std::min(a.n_rows, a.n_cols);
    const double multiplyAdds = static_cast<double>(a.n_elem) * static_cast<double>(steps + b.n_cols);
    const arma::uword blocks = rowBlocks(a.n_rows, a.n_cols, threads);
    arma::mat factored;
    std::vector<int> pivots;
    largeCall({multiplyAdds, CallKind::Factorisation}, progress, [&] {
        // Each block's thread must call the library on one thread of its own.
        if (blocks > 1 && openblas_get_num_threads() == 1) {
            // The blocks meet once, in one triangle of the columns' order, which is then pivoted: R' R is
            // the system's A' A, whose norms decide the pivots.
            RowTriangle triangle =
                triangleInBlocks(a, b, blocks, static_cast<int>(std::min<arma::uword>(threads, blocks)));
            factored = std::move(triangle.r);
            b = std::move(triangle.reflectedSides);
        } else {
            factored = a;  // a copy of a large system takes a while of its own
        }
        pivots = pivotedFactors(factored, b);
    });
    return basicFromPivoted(factored, pivots, b, a.n_rows);
}

/// The threads that a least-squares solve of `a` splits its rows among: one per core free for it as it
/// begins, where the system is tall and large enough to gain from that. A decomposition whose threads
/// OpenBLAS shares meets them at every column, so OpenBLAS keeps to one thread in each of them; the blocks
/// meet once.
int leastSquaresThreads(const arma::mat& a, const arma::mat& b) {
    if (threadsForCores() == 1 || limit() != LimitedBy::FreeCores ||
        std::this_thread::get_id() != owningThread())
        return 1;
    const double multiplyAdds = static_cast<double>(a.n_elem) * static_cast<double>(a.n_cols + b.n_cols);
    // The blocks gain from about as little work as a product's threads: on three cores 20,000 x 20 (2^23
    // multiply-adds) took 1.8 ms against 3.3 ms on one thread, 5,000 x 20 (2^21) 0.64 against 0.89, which a
    // count of the cores (0.1 ms) and the threads' start nearly take up, and 2,000 x 20 0.40 against 0.35.
    if (a.n_rows <= a.n_cols || multiplyAdds < UsingCores::leastWork(CallKind::Product)) return 1;
    if (rowBlocks(a.n_rows, a.n_cols, threadsForCores()) < 2) return 1;
    // A wait of 15 ms to watch the cores is repaid from about a tenth of a second of work on one core: of a
    // pivoted QR, which does about 3 billion multiply-adds a second (20,000 x 201 in 0.28 s), some 2^28, an
    // eighth of a product's (`UsingCores::worthWatching`).
    constexpr double worthWatching = 1 << 28;
    return std::min(threadsForCores(), freeCores(multiplyAdds >= worthWatching));
}

}  // namespace

arma::mat leastSquares(const arma::mat& a, const arma::mat& b, int threads, Progress& progress) {
    if (a.n_rows != b.n_rows) throw Refusal("Matrix dimensions must agree.");
    if (a.is_empty() || b.is_empty()) return arma::zeros(a.n_cols, b.n_cols);
    if (!a.is_finite()) return notANumber(a.n_cols, b.n_cols);
    return basicSolution(a, b, threads, progress);
}

arma::mat mldivide(const arma::mat& a, const arma::mat& b, Progress& progress) {
    if (a.n_rows != b.n_rows) throw Refusal("Matrix dimensions must agree.");
    if (a.is_empty() || b.is_empty()) return arma::zeros(a.n_cols, b.n_cols);
    if (!a.is_finite()) return notANumber(a.n_cols, b.n_cols);
    return a.is_square() ? solveSquare(a, b, progress)
                         : basicSolution(a, b, leastSquaresThreads(a, b), progress);
}

namespace {

/// The pseudo-inverse, whose tolerance counts the `rows` of the system that `a` stands for.
arma::mat pseudoInverse(const arma::mat& a, arma::uword rows, Progress& progress) {
    arma::mat u;
    arma::vec s;
    arma::mat v;
    bool decomposed = false;
    const double work = static_cast<double>(a.n_elem) * static_cast<double>(std::min(a.n_rows, a.n_cols));
    largeCall({work, CallKind::SingularValues}, progress, [&] { decomposed = arma::svd_econ(u, s, v, a); });
    if (!decomposed) return notANumber(a.n_cols, a.n_rows);
    const double tolerance = static_cast<double>(std::max(rows, a.n_cols)) * arma::datum::eps * s[0];
    for (arma::uword i = 0; i < s.n_elem; ++i) v.col(i) *= s[i] > tolerance ? 1 / s[i] : 0;
    arma::mat inverse;
    // A general product, which takes no longer than the decomposition before it on one thread.
    largeCall({work, CallKind::Summed}, progress, [&] { inverse = v * u.t(); });
    return inverse;
}

}  // namespace

arma::mat pinv(const arma::mat& a, Progress& progress) {
    if (a.is_empty()) return arma::zeros(a.n_cols, a.n_rows);
    if (!a.is_finite()) return notANumber(a.n_cols, a.n_rows);
    return pseudoInverse(a, a.n_rows, progress);
}

arma::mat pinvTimes(const arma::mat& a, const arma::mat& b, Progress& progress) {
    return pinvTimes(a, b, leastSquaresThreads(a, b), progress);
}

arma::mat pinvTimes(const arma::mat& a, const arma::mat& b, int threads, Progress& progress) {
    if (a.n_rows != b.n_rows) throw Refusal("Matrix dimensions must agree.");
    const arma::uword blocks = rowBlocks(a.n_rows, a.n_cols, threads);
    std::optional<RowTriangle> triangle;
    if (blocks > 1 && !a.is_empty() && !b.is_empty() && a.is_finite()) {
        const double multiplyAdds = static_cast<double>(a.n_elem) * static_cast<double>(a.n_cols + b.n_cols);
        largeCall({multiplyAdds, CallKind::Factorisation}, progress, [&] {
            if (openblas_get_num_threads() == 1)
                triangle =
                    triangleInBlocks(a, b, blocks, static_cast<int>(std::min<arma::uword>(threads, blocks)));
        });
    }
    // A = Q R with orthonormal columns in Q, so that pinv(A) = pinv(R) Q', and R has A's singular values.
    if (triangle) return pseudoInverse(triangle->r, a.n_rows, progress) * triangle->reflectedSides;
    return pinv(a, progress) * b;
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
    if (work.kind == CallKind::Summed ||
        (work.kind != CallKind::Product && limit() == LimitedBy::FreeCores)) {
        // A decomposition or a split sum keeps to one thread, even inside a scope that took threads: those
        // come back after it.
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
