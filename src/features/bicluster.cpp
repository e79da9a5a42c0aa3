#include "features/bicluster.h"

#include <fmt/format.h>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "features/residue.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"

namespace brevak::features {
namespace {

constexpr arma::uword never = std::numeric_limits<arma::uword>::max();

/// A threshold that this does not raise is too large in magnitude to mean anything, or no number at all.
constexpr double noticeable = 0.1;

}  // namespace

BiclusterSteps::BiclusterSteps(arma::uword rows, arma::uword columns)
    : rowEnds_(rows, arma::fill::value(never)), columnEnds_(columns, arma::fill::value(never)) {}

BiclusterStep BiclusterSteps::at(std::size_t index) const {
    return {arma::find(rowEnds_ > index) + 1, arma::find(columnEnds_ > index) + 1, msr_.at(index)};
}

void BiclusterSteps::removeRow(arma::uword row, double msr) {
    rowEnds_(row) = size();
    msr_.push_back(msr);
}

void BiclusterSteps::removeColumn(arma::uword column) {
    columnEnds_(column) = size();
}

BiclusterSteps bicluster(const arma::mat& data, double thres, std::ostream& console, Progress& progress) {
    BiclusterSteps steps(data.n_rows, data.n_cols);
    if (!(thres + noticeable > thres) || data.n_elem <= 1) return steps;

    Submatrix rest(data);
    // At most every row and column but one are removed.
    Steps removals(progress, static_cast<double>(data.n_rows + data.n_cols - 2),
                   "Biclustering is running. Please wait...");
    while (rest.rowCount() > 1 && rest.columnCount() > 1) {
        removals.advance();
        const ResidueScores scores = rest.scores();
        if (!(scores.HIJ > thres)) return steps;

        const Extreme row = maximum(scores.di);
        const Extreme column = maximum(scores.dj);
        if (row.value > column.value) {
            steps.removeRow(rest.removeRow(row.index), scores.HIJ);
            console << fmt::format("HIJ={:g}, Row={:g}\n", scores.HIJ, static_cast<double>(row.index + 1));
        } else {
            steps.removeColumn(rest.removeColumn(column.index));
        }
    }
    throw Refusal("A single row or column is left, and the threshold has not been reached.");
}

}  // namespace brevak::features
