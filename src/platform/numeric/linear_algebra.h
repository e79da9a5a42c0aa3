#pragma once

#include <armadillo>
#include <functional>

#include "platform/numeric/progress.h"

// Data that are not finite give NaN results here, never an exception: callers test their models for that.

namespace brevak {

/// Left division: X of A X = B. A square system is solved by LU, and an exactly singular one gives NaN. Any
/// other gets the basic least-squares solution, by QR with column pivoting: the coefficients of the columns
/// that depend on others are exactly 0. Either kind of deficiency prints a warning.
arma::mat mldivide(const arma::mat& a, const arma::mat& b, Progress& progress = Progress::none());

/// The pseudo-inverse, by SVD with the tolerance max(m, n) * eps * largest singular value.
arma::mat pinv(const arma::mat& a, Progress& progress = Progress::none());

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

/// Flips each column whose entry of largest magnitude is negative.
void makeLargestEntriesPositive(arma::mat& vectors);

/// Keeps OpenBLAS on the calling thread outside the `UsingCores` scopes, so that nothing else depends on the
/// number of cores. Those scopes get the threads that OPENBLAS_NUM_THREADS asks for, or else one per core
/// that is free when the scope begins. The calling thread is the one that owns every value of the program.
void computeOnOneThread();

/// The most threads that a `UsingCores` scope lets OpenBLAS use.
int coreCount();
/// Sets that count; 1 keeps every call on the calling thread.
void setCoreCount(int count);

/// Lets the library calls made during its life use the cores, if they are large enough to gain from that:
/// `work` is their number of multiply-adds. Only a single product, decomposition or solve belongs in such a
/// scope, never a loop whose ties decide a result. Its figures can then differ in the last digits from those
/// of one thread, but not from run to run with the same count. Scopes may nest. Unless OPENBLAS_NUM_THREADS
/// gives the count, a scope takes no more threads than there are cores that nothing else is running on as it
/// begins: threads that wait for a busy core would hold up the others at each of their meetings. A scope
/// begun on a thread other than the owning one, inside a call that `runLong` moved there, changes nothing.
class UsingCores {
public:
    explicit UsingCores(double work);
    ~UsingCores();
    UsingCores(const UsingCores&) = delete;
    UsingCores& operator=(const UsingCores&) = delete;

    /// Below this much work the threads cost more than they save. A product of a matrix and a vector this
    /// large already gains from their memory bandwidth.
    static constexpr double leastWork = 1 << 22;
    /// From this much work on, a call can take long enough (a few milliseconds on one core) to be worth
    /// moving to a worker thread, so that windows repaint while it runs.
    static constexpr double longWork = 1 << 26;

private:
    bool engaged_ = false;
};

/// Runs `call`, a single large product, decomposition or solve of about `work` multiply-adds, in a
/// `UsingCores` scope and, when it is long, through `progress.runLong`. The call touches only what it
/// captures for itself, and begins no Progress of its own.
void largeCall(double work, Progress& progress, const std::function<void()>& call);

}  // namespace brevak
