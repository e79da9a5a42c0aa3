#pragma once

#include <armadillo>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/numeric/progress.h"

// Data that are not finite give NaN results here, never an exception: callers test their models for that.

namespace brevak {

/// Left division: X of A X = B. A square system is solved by LU, its right-hand sides in blocks of sides as
/// the products below split their results, and an exactly singular one gives NaN. Any other gets the basic
/// least-squares solution, by QR with column pivoting: the coefficients of the columns that depend on others
/// are exactly 0. Either kind of deficiency prints a warning. The rows of a large tall system are split into
/// blocks that a thread per core free for it as it begins factors (or as many as OPENBLAS_NUM_THREADS
/// gives); they meet once, and the column pivoting and the rank are those of the combined triangle. The
/// blocks and the order of their meetings follow the system's shape alone, and every step keeps the library
/// on one thread, so that the figures, and the columns kept where two tie, are the same to the bit on any
/// count of threads, one included.
arma::mat mldivide(const arma::mat& a, const arma::mat& b, Progress& progress = Progress::none());

/// `mldivide` of [1 A], a column of ones before A, without forming that matrix: the rows of a large system
/// are copied into its blocks with their ones as each is factored. The same bits as the left division of the
/// matrix formed.
arma::mat mldivideAfterOnes(const arma::mat& a, const arma::mat& b, Progress& progress = Progress::none());

/// The pseudo-inverse, by SVD with the tolerance max(m, n) * eps * largest singular value.
arma::mat pinv(const arma::mat& a, Progress& progress = Progress::none());

/// pinv(A) B. The rows of a tall A are split into blocks as in `mldivide`, and the pseudo-inverse is then
/// that of their combined triangle, with the tolerance of A's own size; else it is pinv(A) times B. Its
/// figures, too, are the same on any count of threads.
arma::mat pinvTimes(const arma::mat& a, const arma::mat& b, Progress& progress = Progress::none());

// The products below split their work into blocks chosen from its shape alone, each block one call of the
// library on one thread: so their figures are the same to the bit on any count of threads, one included, and
// a product of at least 2^22 multiply-adds still takes a thread of its own per free core (or as many as
// OPENBLAS_NUM_THREADS gives) for its blocks. A product of fewer is one call, the library's own on one
// thread. Mostly the blocks are of the result's rows or columns, whose bounds fall on multiples of the
// library kernels' groups, so that each entry is summed whole, as in that one call. A general product whose
// result is smaller than either factor splits its terms instead, and adds the blocks' sums in their order:
// its last digits then differ from that one call's, but not from one count of threads to another.

/// `sum` += factor * A * B, in the columns of `sum` and of B from `first`, `count` of them.
void addProduct(arma::mat& sum, double factor, const arma::mat& a, const arma::mat& b, arma::uword first,
                arma::uword count, Progress& progress = Progress::none());
/// A * B.
arma::mat product(const arma::mat& a, const arma::mat& b, Progress& progress = Progress::none());
/// A * B into the first columns of `result`, which has A's rows and at least B's columns, with the bits of
/// `product`: so that columns that follow it, such as the labels of a projection, cost no join, a copy of the
/// whole.
void productInto(arma::mat& result, const arma::mat& a, const arma::mat& b,
                 Progress& progress = Progress::none());
/// A * B'.
arma::mat timesTransposed(const arma::mat& a, const arma::mat& b, Progress& progress = Progress::none());
/// A * x, and A' * x, each entry of the result summed whole on one thread however long the sum.
arma::vec times(const arma::mat& matrix, const arma::vec& vector, Progress& progress = Progress::none());
arma::vec transposedTimes(const arma::mat& matrix, const arma::vec& vector,
                          Progress& progress = Progress::none());
/// [1 A] B, a column of ones before A, without forming that matrix: each block of rows is made with its
/// ones in pieces where it is multiplied. The same bits as the product of the matrix formed, which Armadillo
/// makes by one call of the library.
arma::mat timesAfterOnes(const arma::mat& a, const arma::mat& b, Progress& progress = Progress::none());
/// The dot product, summed on one thread however long, in one call: a single entry has no blocks.
double sumOfProducts(const arma::vec& a, const arma::vec& b);

/// Calls `block(first, count)` for blocks of the `extent` rows or columns of a task of about
/// `multiplyAdds` in all, each block of which reads what it likes but writes only its own rows or columns.
/// The blocks are chosen from the extent and the work alone, as a product's blocks are, of at least
/// `leastItems` (a multiple of 16) each but the last, and run as those do, on a thread per free core, the
/// library on one thread in each: so the figures are the same on any count of threads, one included. A block
/// begins no Progress of its own and never touches `progress`.
void inBlocksOfItems(arma::uword extent, double multiplyAdds, arma::uword leastItems, Progress& progress,
                     const std::function<void(arma::uword first, arma::uword count)>& block);

/// Runs `task(index, own)` for each of `count` independent tasks of about `multiplyAdds` in all, such as the
/// classifiers of one model, each whole on one thread with the library on one thread, on a thread per free
/// core (or as many as OPENBLAS_NUM_THREADS gives), apart from the windows through `progress.runLong`, so
/// that they repaint meanwhile. A task's `own` progress shows nothing and throws, as a pulse would, once the
/// windows give the run up. Each task touches only what is its own, draws nothing and begins no Progress of
/// its own, so that the figures are the same on any count of threads. Where the tasks would have one thread,
/// as off the owning thread, or are short enough to run in place (`UsingCores::longWork`), it runs none and
/// returns false: the caller then runs them in turn, showing its progress as it goes.
bool tasksApart(std::size_t count, double multiplyAdds, Progress& progress,
                const std::function<void(std::size_t index, Progress& own)>& task);

/// Columns added one at a time, up to a most, for a team's products with a vector, such as the vectors that a
/// chain has found so far. They are kept as a matrix, whose columns the transposed products read, and again
/// as the blocks of rows that a team's product of them all takes, each block's rows together, so that a block
/// reads one stream where it would read each column in pieces: on three cores of a 15-core processor, three
/// blocks of 1,000 x 500 took half as long so. A block reads the same numbers in the same order either way.
class GrowingColumns {
public:
    GrowingColumns(arma::uword rows, arma::uword mostColumns);

    void add(const arma::vec& column);
    arma::uword count() const { return count_; }
    /// All the columns to the most, of which the first `count()` are added and the rest zero.
    const arma::mat& matrix() const { return matrix_; }

private:
    friend class StepTeam;
    /// The block's copy of rows `first` to `first` + `rows` - 1, or null where it has none.
    const arma::mat* rowBlock(arma::uword first, arma::uword rows) const;

    arma::mat matrix_;
    arma::uword count_ = 0;
    std::vector<arma::uword> bounds_;  ///< of the blocks of rows, the last the count of rows
    std::vector<arma::mat> blocks_;    ///< where the product of them all has more than one block
};

/// A square upper triangle for a team's products with vectors: kept as it is, whose columns the products of
/// its transpose read, and again as the blocks of rows that a team's product of it takes, each from the
/// column of its first on and its rows together, as `GrowingColumns` keeps its blocks and for the same gain.
class UpperTriangle {
public:
    /// `upper` is zero below its diagonal.
    explicit UpperTriangle(arma::mat upper);

    const arma::mat& matrix() const { return upper_; }

private:
    friend class StepTeam;
    /// The copy of rows `first` to `first` + `rows` - 1, from column `first` on, or null where it has none.
    const arma::mat* rowBlock(arma::uword first, arma::uword rows) const;

    arma::mat upper_;
    std::vector<arma::uword> bounds_;
    std::vector<arma::mat> blocks_;
};

/// A team of threads for a long series of short steps that follow one another, such as a chain of products
/// of a matrix and a vector, each of which the team splits into blocks of items: too short to repay threads
/// begun for each, as `inBlocksOfItems` begins them. The threads wait for the next step by spinning, so the
/// team is only for a series that keeps them busy. It takes a thread per free core as it begins (or as many
/// as OPENBLAS_NUM_THREADS gives), counts the free cores again every 20 ms as the series goes on, and parks
/// the threads whose cores other work has taken meanwhile. The blocks follow the shape alone, so the figures
/// are the same on any count, one included. Made, used and ended on the owning thread; off it, or while a
/// call runs on a worker, it is one thread.
class StepTeam {
public:
    /// For a series of about `multiplyAdds` in all. A step long enough to outlast a repaint pulses `progress`
    /// between its blocks on the calling thread, and one that a pulse stops waits for the blocks that others
    /// took.
    explicit StepTeam(double multiplyAdds, Progress& progress = Progress::none());
    ~StepTeam();
    StepTeam(const StepTeam&) = delete;
    StepTeam& operator=(const StepTeam&) = delete;

    /// Calls `block(first, count)` for blocks of the `extent` items of a step of about `multiplyAdds`, at
    /// least `leastItems` (a multiple of 16) each but the last, each block writing only its own items and
    /// failing never; each but the last begins and ends at a multiple of 16, as the library kernels' groups
    /// do. Returns once every block is done. A team of one thread calls it once for all the items, which must
    /// give the figures of the blocks.
    void inBlocks(arma::uword extent, double multiplyAdds, arma::uword leastItems,
                  const std::function<void(arma::uword first, arma::uword count)>& block);
    /// As above, for blocks whose work is not their count of items, `blockWork(first, end)` for the items
    /// from `first` to before `end`: the same count of blocks, each but the last beginning and ending at a
    /// multiple of 16, whose most work is within a thousandth of the least that such bounds allow.
    void inBlocks(arma::uword extent, double multiplyAdds, arma::uword leastItems,
                  const std::function<double(arma::uword first, arma::uword end)>& blockWork,
                  const std::function<void(arma::uword first, arma::uword count)>& block);
    /// Calls `item(index)` for each of the `count` items of a step of about `multiplyAdds`, such as the
    /// independent problems of one level of a divide and conquer, in blocks of items chosen from the count
    /// and the work alone, each item writing only its own figures and failing never. Returns once every item
    /// is done.
    void forEachItem(arma::uword count, double multiplyAdds,
                     const std::function<void(arma::uword index)>& item);

    /// The first `columns` columns of `matrix` times `vector`, or with `transpose` "T" their transpose times
    /// it, each entry summed whole by one call of the library for a block of entries: the figures of one call
    /// for them all, whatever the count of threads.
    arma::vec times(const char* transpose, const arma::mat& matrix, arma::uword columns,
                    const arma::vec& vector);
    /// `upper`, square and zero below its diagonal, times `vector`, or with `transpose` "T" its transpose
    /// times it, reading only the triangle: each block of entries leaves out the zeros before its own rows
    /// (or after its own columns), whose terms add nothing to its sums, so the figures are those of `times`
    /// for the whole matrix.
    arma::vec upperTimes(const char* transpose, const arma::mat& upper, const arma::vec& vector);
    /// The same, the blocks of rows reading the triangle's copies: the same bits.
    arma::vec upperTimes(const char* transpose, const UpperTriangle& upper, const arma::vec& vector);
    /// `from` -= the first `columns` columns of `matrix` times `vector`, each entry by one call of the
    /// library for a block of entries, which subtracts the terms from it as it sums them: the figures of one
    /// call for them all, as Armadillo makes it for `from -= A * x`.
    void subtractProduct(arma::vec& from, const arma::mat& matrix, arma::uword columns,
                         const arma::vec& vector);
    /// The same for the columns added so far, which gives the bits of their matrix.
    void subtractProduct(arma::vec& from, const GrowingColumns& columns, const arma::vec& vector);

private:
    /// Runs `run(index)` for the `blocks` blocks of a step, on the team, where it has more than one thread.
    void runBlocks(std::size_t blocks, double multiplyAdds, const std::function<void(std::size_t)>& run);

    struct Shared;
    std::unique_ptr<Shared> shared_;
};

/// The upper triangle R of the QR factors of `a`, which is at least as tall as wide, as the library's blocked
/// QR (dgeqrf) leaves it: each panel of columns factored on the calling thread, and its reflectors applied to
/// the columns after it in blocks of columns on a team of threads, each column's figures following only its
/// own numbers and the panel's: the bits of the one call, on any count of threads. Q is never formed.
arma::mat triangularFactor(arma::mat a, Progress& progress = Progress::none());

/// The inverse, or the pseudo-inverse of a matrix that is singular to working precision.
arma::mat invOrPinv(const arma::mat& square, Progress& progress = Progress::none());

/// `matrix` times Q from the left ("L") or the right ("R"), or times Q' with `transpose` "T", where Q = H1 H2
/// ... Hk is the orthogonal factor of a QR factorisation, given by the Householder vectors that it leaves in
/// `reflectors` and by their `scales`. Q itself is never formed.
void applyReflectors(const char* side, const char* transpose, const arma::mat& reflectors,
                     const arma::vec& scales, arma::mat& matrix);

struct Eigenpairs {
    arma::vec values;   ///< descending
    arma::mat vectors;  ///< one unit column per value, its largest entry positive
};

/// The eigenpairs of a symmetric matrix.
Eigenpairs eig(const arma::mat& symmetric, Progress& progress = Progress::none());
/// The same, working in the matrix's own memory.
Eigenpairs eig(arma::mat&& symmetric, Progress& progress = Progress::none());

/// Flips each column whose entry of largest magnitude is negative.
void makeLargestEntriesPositive(arma::mat& vectors);

/// Keeps OpenBLAS on the calling thread outside the `UsingCores` scopes, so that nothing else depends on the
/// number of cores. Those scopes get the threads that OPENBLAS_NUM_THREADS asks for, or else one per core
/// that is free when the scope begins (`freeCores`), and then only for a product. The calling thread is the
/// one that owns every value of the program.
void computeOnOneThread();

/// The most threads that a `UsingCores` scope lets OpenBLAS use.
int coreCount();
/// Sets that count; 1 keeps every call on the calling thread.
void setCoreCount(int count);

/// The most threads that a `UsingCores` scope or a call in blocks of its own took since the last
/// `forgetThreadsTaken`, 1 where none took more: what a run had of the cores.
int mostThreadsTaken();
void forgetThreadsTaken();

/// What bounds the threads of a scope besides the count: the cores that nothing else runs on, or nothing,
/// which is the rule when OPENBLAS_NUM_THREADS gives the count.
enum class LimitedBy { FreeCores, Nothing };
LimitedBy coreLimit();
void setCoreLimit(LimitedBy limit);

/// The kinds of library call. A product meets its threads once. A factorisation meets them at every panel
/// or block, a singular value decomposition at every step of its reduction too, so that one thread that
/// shares its core with other work holds up each meeting, and their last digits, with the ranks and pivots
/// that follow from them, would follow the count: they keep to one thread whatever the count, given or free.
///
/// The symmetric products A'A (syrk) split only their entries among the threads, each entry summed whole by
/// one, so that their figures are those of one thread whatever the count. The library splits the sums of a
/// general product, of a matrix times a vector, of a dot product and of the solves of many sides by thread,
/// so that their last digits follow the count: where anything saved or decided follows from them, they go
/// through `product`, `addProduct`, `timesTransposed`, `times`, `transposedTimes` or a left division
/// instead.
enum class CallKind { Product, Factorisation, SingularValues };

/// How much a single library call does: about so many multiply-adds, of a kind.
struct CallWork {
    /// Implicit, so that a plain number stands for a product.
    // NOLINTNEXTLINE(google-explicit-constructor)
    CallWork(double multiplyAdds, CallKind callKind = CallKind::Product)
        : work(multiplyAdds), kind(callKind) {}
    double work;
    CallKind kind;
};

/// Lets the library call made during its life use the cores, if it is a product large enough to gain from
/// that. Only a single product, decomposition or solve belongs in such a scope, never a loop whose ties
/// decide a result. Its figures can then differ in the last digits from those of one thread, but not from run
/// to run with the same count. Scopes may nest. Unless the limit is lifted, a scope takes no more threads
/// than there are cores free for it as it begins (`freeCores`): threads that wait for a busy core would hold
/// up the others at each of their meetings. A decomposition keeps to one thread, even inside a scope that
/// took threads, whatever the count: other work may take a core at any time during the call, no count can
/// take back the threads of a call that has begun, and its figures would follow the count. A scope begun on a
/// thread other than the owning one, inside a call that `runLong` moved there, changes nothing, and so does
/// one that the owning thread begins while such a call runs (`CallOnWorkerThread`).
class UsingCores {
public:
    explicit UsingCores(CallWork work);
    ~UsingCores();
    UsingCores(const UsingCores&) = delete;
    UsingCores& operator=(const UsingCores&) = delete;

    /// Below this much work, a product's threads cost more than they save: measured on a 15-core machine, on
    /// one thread against 2 to 14, with the threads asleep or still spinning (docs/performance.md). A
    /// product of a matrix and a vector this large already gains from their memory bandwidth. A
    /// decomposition takes no threads at any size.
    static constexpr double leastWork(CallKind = CallKind::Product) { return 1 << 22; }
    /// From this much work on, a call can take long enough (a few milliseconds on one core) to be worth
    /// moving to a worker thread, so that windows repaint while it runs.
    static constexpr double longWork = 1 << 26;
    /// From this much work on (about a tenth of a second on one core), a call repays a wait of 15 ms to watch
    /// which cores are free, when nothing tells that otherwise.
    static constexpr double worthWatching = 1U << 31;

private:
    bool engaged_ = false;
    int threadsAfter_ = 0;  ///< of the scopes around a decomposition that held threads, which it gives back
    int scopesAfter_ = 0;
    /// Of a product whose threads are measured (docs/performance.md): its size, work and beginning.
    int measuredSize_ = -1;
    double work_ = 0;
    std::chrono::steady_clock::time_point begun_;
};

/// For as long as one lives, a library call runs on a worker thread, with OpenBLAS's threads as the scopes
/// around it left them. No `UsingCores` scope changes their count or ends them meanwhile, whatever the owning
/// thread handles: the call's next steps would take up another count, and ending threads that serve the call
/// would hold it for good. Made on the owning thread, before the worker begins, and ended after it has
/// been joined.
class CallOnWorkerThread {
public:
    CallOnWorkerThread();
    ~CallOnWorkerThread();
    CallOnWorkerThread(const CallOnWorkerThread&) = delete;
    CallOnWorkerThread& operator=(const CallOnWorkerThread&) = delete;
};

/// Begins a watch of the free cores where a call of the owning thread could take threads, so that a count
/// asked for 15 ms or more later (and within half a second) is ready at once: a call that finds the watch
/// unfinished keeps to one thread, or waits for it. For the steps before a long call, such as a repaint.
void watchCoresAhead();

/// Runs `call`, a single large product, decomposition or solve, in a `UsingCores` scope and, when it is long,
/// through `progress.runLong`. The call touches only what it captures for itself, and begins no Progress of
/// its own.
void largeCall(CallWork work, Progress& progress, const std::function<void()>& call);

}  // namespace brevak
