#pragma once

#include <armadillo>
#include <vector>

#include "platform/numeric/progress.h"

namespace brevak::features {

/// Two symmetric matrices with a row and a column per variable. Those of a constant variable hold NaN.
struct Correlations {
    arma::mat corr;  ///< Pearson coefficients
    arma::mat prob;  ///< their two-sided p-values; 1 on the diagonal, where nothing is tested
};

/// Correlates the columns of `data`. Fewer than three samples give NaN p-values.
Correlations corrcoef(const arma::mat& data, Progress& progress = Progress::none());

/// A cell of the two matrices. Variables count from 1.
struct CorrelationCell {
    arma::uword row;
    arma::uword column;
    double corr;
    double prob;
};

struct CutOffs {
    double corr;  ///< the least coefficient that passes
    double prob;  ///< the greatest p-value that passes
};

/// The cells in the column of `variable` that pass, judged and reported by their absolute coefficient.
std::vector<CorrelationCell> selectByCorrelation(const Correlations& correlations, arma::uword variable,
                                                 CutOffs cutOffs);

/// The cells that pass with their signed coefficient, column by column.
std::vector<CorrelationCell> selectPairs(const Correlations& correlations, CutOffs cutOffs);

/// The cells in the column of `variable` whose p-value lies strictly below `cutOff`.
std::vector<CorrelationCell> selectByProbability(const Correlations& correlations, arma::uword variable,
                                                 double cutOff);

}  // namespace brevak::features
