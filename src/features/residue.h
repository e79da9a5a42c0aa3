#pragma once

#include <armadillo>
#include <vector>

namespace brevak::features {

/// How far a matrix is from the sum of a row effect and a column effect: the means of its squared residues.
struct ResidueScores {
    arma::vec di;  ///< per row
    arma::vec dj;  ///< per column
    double HIJ;    ///< over all
};

/// A matrix that loses rows and columns one by one. Positions count from 0 within what is left.
class Submatrix {
public:
    explicit Submatrix(const arma::mat& data);

    arma::uword rowCount() const { return rows_.size(); }
    arma::uword columnCount() const { return columns_.size(); }

    /// Each gives the position that the row or column had in the whole matrix.
    arma::uword removeRow(arma::uword position);
    arma::uword removeColumn(arma::uword position);

    /// Every sum is formed afresh and in order: running sums would let equal scores drift apart.
    ResidueScores scores() const;

private:
    arma::mat transposed_;   ///< every row of the whole matrix, contiguous, without the removed columns
    arma::rowvec rowMeans_;  ///< of those rows
    std::vector<arma::uword> rows_;
    std::vector<arma::uword> columns_;
};

}  // namespace brevak::features
