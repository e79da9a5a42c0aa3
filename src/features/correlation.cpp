#include "features/correlation.h"

#include "features/significance.h"
#include "platform/numeric/covariance.h"

namespace brevak::features {
namespace {

std::vector<CorrelationCell> columnOf(const Correlations& correlations, arma::uword variable) {
    std::vector<CorrelationCell> cells;
    for (arma::uword i = 0; i < correlations.corr.n_rows; ++i) {
        cells.push_back(
            {i + 1, variable, correlations.corr(i, variable - 1), correlations.prob(i, variable - 1)});
    }
    return cells;
}

bool passes(const CorrelationCell& cell, CutOffs cutOffs) {
    return cell.corr >= cutOffs.corr && cell.prob <= cutOffs.prob;
}

}  // namespace

Correlations corrcoef(const arma::mat& data, Progress& progress) {
    arma::mat corr = covariance(data, progress);
    arma::mat prob(arma::size(corr));
    const arma::vec deviations = arma::sqrt(corr.diag());
    for (arma::uword j = 0; j < corr.n_cols; ++j) {
        progress.pulse();
        for (arma::uword i = 0; i < j; ++i) {
            corr(i, j) = std::clamp(corr(i, j) / (deviations(i) * deviations(j)), -1.0, 1.0);
            prob(i, j) = pValue(corr(i, j), data.n_rows);
        }
        corr(j, j) = prob(j, j) = deviations(j) > 0 ? 1 : arma::datum::nan;
    }
    corr = arma::symmatu(corr);
    prob = arma::symmatu(prob);
    return {std::move(corr), std::move(prob)};
}

std::vector<CorrelationCell> selectByCorrelation(const Correlations& correlations, arma::uword variable,
                                                 CutOffs cutOffs) {
    std::vector<CorrelationCell> cells = columnOf(correlations, variable);
    for (CorrelationCell& cell : cells) cell.corr = std::abs(cell.corr);
    std::erase_if(cells, [&](const CorrelationCell& cell) { return !passes(cell, cutOffs); });
    return cells;
}

std::vector<CorrelationCell> selectPairs(const Correlations& correlations, CutOffs cutOffs) {
    std::vector<CorrelationCell> cells;
    for (arma::uword variable = 1; variable <= correlations.corr.n_cols; ++variable) {
        for (const CorrelationCell& cell : columnOf(correlations, variable)) {
            if (passes(cell, cutOffs)) cells.push_back(cell);
        }
    }
    return cells;
}

std::vector<CorrelationCell> selectByProbability(const Correlations& correlations, arma::uword variable,
                                                 double cutOff) {
    std::vector<CorrelationCell> cells = columnOf(correlations, variable);
    std::erase_if(cells, [&](const CorrelationCell& cell) { return !(cell.prob < cutOff); });
    return cells;
}

}  // namespace brevak::features
