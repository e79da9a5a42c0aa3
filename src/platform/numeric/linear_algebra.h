#pragma once

#include <armadillo>

// Data that are not finite give NaN results here, never an exception: callers test their models for that.

namespace brevak {

/// Left division: X of A X = B. A square system is solved by LU, and an exactly singular one gives NaN. Any
/// other gets the basic least-squares solution, by QR with column pivoting: the coefficients of the columns
/// that depend on others are exactly 0. Either kind of deficiency prints a warning.
arma::mat mldivide(const arma::mat& a, const arma::mat& b);

/// The pseudo-inverse, by SVD with the tolerance max(m, n) * eps * largest singular value.
arma::mat pinv(const arma::mat& a);

/// The inverse, or the pseudo-inverse of a matrix that is singular to working precision.
arma::mat invOrPinv(const arma::mat& square);

struct Eigenpairs {
    arma::vec values;   ///< descending
    arma::mat vectors;  ///< one unit column per value, its largest entry positive
};

/// The eigenpairs of a symmetric matrix.
Eigenpairs eig(const arma::mat& symmetric);

/// Flips each column whose entry of largest magnitude is negative.
void makeLargestEntriesPositive(arma::mat& vectors);

/// Keeps OpenBLAS on the calling thread, so that results do not depend on the number of cores.
void computeOnOneThread();

}  // namespace brevak
