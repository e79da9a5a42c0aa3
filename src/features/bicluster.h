#pragma once

#include <armadillo>
#include <iosfwd>
#include <vector>

#include "platform/numeric/progress.h"

namespace brevak::features {

/// The bicluster left after a row removal. Numbers count from 1 within the whole matrix, and ascend.
struct BiclusterStep {
    arma::uvec dvar;  ///< its rows
    arma::uvec dvac;  ///< its columns
    double msr;       ///< the mean squared residue just before the removal
};

/// The ever smaller biclusters of a run, one per row removal. Only the removals are stored: the steps in full
/// would grow with the square of the number of rows.
class BiclusterSteps {
public:
    BiclusterSteps(arma::uword rows, arma::uword columns);

    std::size_t size() const { return msr_.size(); }
    bool empty() const { return msr_.empty(); }
    BiclusterStep at(std::size_t index) const;

    /// Ends a step. Rows and columns count from 0 here.
    void removeRow(arma::uword row, double msr);
    /// Shows in the next step, if one follows.
    void removeColumn(arma::uword column);

private:
    /// For each row and column, the index of the first step without it.
    arma::uvec rowEnds_;
    arma::uvec columnEnds_;
    std::vector<double> msr_;
};

/// Removes the row or column that fits worst (on a tie the first, and a column before a row) until the mean
/// squared residue is no longer above `thres`. Each row removal is reported on `console`.
///
/// A threshold or data that are not finite give no steps. Throws when a single row or column is left.
BiclusterSteps bicluster(const arma::mat& data, double thres, std::ostream& console,
                         Progress& progress = Progress::none());

}  // namespace brevak::features
