#include "features/snr.h"

#include <stdexcept>
#include <vector>

#include "platform/numeric/measures.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "shell/data/label_groups.h"
#include "shell/data/samples.h"

namespace brevak::features {
namespace {

struct Moments {
    double mean;
    double deviation;  ///< exactly 0 for constant values
};

Moments momentsOf(const arma::vec& values) {
    const double mean = columnMeans(values)(0);
    return {mean, standardDeviation(values - mean)};
}

double score(Moments group, Moments rest, TestType testType) {
    double signal = group.mean - rest.mean;
    if (testType == TestType::Either) signal = std::abs(signal);
    if (testType == TestType::Below) signal = -signal;

    const double noise = group.deviation + rest.deviation;
    if (noise != 0) return signal / noise;
    return signal == 0 ? 0 : signal / (group.mean + rest.mean);
}

/// The score of each variable, for the samples labelled `label` against all others.
arma::vec calsnr(const arma::mat& data, double label, TestType testType) {
    const arma::vec labels = targetsOf(data);
    const arma::uvec group = arma::find(labels == label);
    const arma::uvec rest = arma::find(labels != label);
    arma::vec scores(data.n_cols - 1);
    for (arma::uword variable = 0; variable < scores.n_elem; ++variable) {
        const arma::vec values = data.col(variable);
        scores(variable) = score(momentsOf(values(group)), momentsOf(values(rest)), testType);
    }
    return scores;
}

/// Positions by falling score. The stable sort runs over the reversed list, to put later positions first.
arma::uvec bestFirst(const arma::vec& scores) {
    return (scores.n_elem - 1) - sortOrder(arma::reverse(scores), SortDirection::Descending);
}

}  // namespace

SnrRanking snr(const arma::mat& datain, arma::uword rankno, TestType testType) {
    if (rankno < 1 || rankno >= datain.n_cols) {
        throw Refusal("The number of ranks must be from 1 to the number of variables.");
    }
    const arma::uword variables = datain.n_cols - 1;
    const std::size_t classes = groupByLabel(targetsOf(datain)).size();
    const std::size_t comparisons = classes > 2 ? classes : 1;

    std::vector<arma::uword> ranked;
    std::vector<double> rankedScores;
    std::vector<bool> taken(variables);
    for (std::size_t label = 1; label <= comparisons && ranked.size() < variables; ++label) {
        const arma::vec scores = calsnr(datain, static_cast<double>(label), testType);
        const arma::uvec best = bestFirst(scores).head(rankno);
        for (const arma::uword variable : best) {
            if (taken[variable]) continue;
            taken[variable] = true;
            ranked.push_back(variable);
            rankedScores.push_back(scores(variable));
        }
    }

    const arma::uvec columns(ranked);
    return {datain.cols(arma::join_cols(columns, arma::uvec{variables})), columns + 1, rankedScores};
}

}  // namespace brevak::features
