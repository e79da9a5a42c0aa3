#include "ecos/classifiers/integration.h"

#include <stdexcept>

#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "shell/data/class_coding.h"

namespace brevak::ecos {
namespace {

constexpr arma::uword weightSteps = 10;

double weightAt(arma::uword step) {
    return static_cast<double>((step + 1) % weightSteps) * 0.1;
}

arma::mat classScores(const EcfNetwork& network, const arma::mat& inputs, Progress& progress) {
    if (inputs.n_rows == 0 || inputs.n_cols != network.Ine)
        throw Refusal("The data do not have the network's inputs.");
    return ecfOutputs(inputs, network, progress).head_cols(network.NumC);
}

/// NaN comes out as -Inf, which never beats another score.
arma::mat mixedScores(const ScorePair& scores, const arma::vec& weights) {
    if (weights.is_empty() || weights.n_elem > scores.out1.n_cols)
        throw Refusal("The weights do not fit the networks' classes.");
    arma::mat mixed = scores.out1 + scores.out2;
    for (arma::uword c = 0; c < weights.n_elem; ++c)
        mixed.col(c) = weights[c] * scores.out1.col(c) + (1 - weights[c]) * scores.out2.col(c);
    return mixed.replace(arma::datum::nan, -arma::datum::inf);
}

/// Walks the candidates in their order, settling one class after another. It follows only the samples that
/// can still come out right, and leaves a branch as soon as they are too few to beat the best candidate.
class WeightSearch {
public:
    WeightSearch(const ScorePair& scores, const arma::vec& desired, arma::uword weights, Progress& progress)
        : mixed_(scores.out1.n_rows, scores.out1.n_cols, weightSteps),
          hopefuls_(scores.out1.n_cols + 1),
          candidate_(weights, arma::fill::zeros),
          best_(candidate_),
          progress_(progress) {
        for (arma::uword step = 0; step < weightSteps; ++step)
            mixed_.slice(step) = mixedScores(scores, arma::vec(weights, arma::fill::value(weightAt(step))));
        gatherHopefuls(desired);
    }

    BestWeights run() {
        settle(0);
        return {best_, static_cast<double>(mostCorrect_) / static_cast<double>(mixed_.n_rows)};
    }

private:
    struct Hopeful {
        arma::uword sample;
        arma::uword own;  ///< the column of its class
        double ceiling;   ///< the most that its class can score
        double lead;      ///< the largest score among the settled classes
    };

    void gatherHopefuls(const arma::vec& desired) {
        const arma::cube ceilings = arma::max(mixed_, 2);
        const arma::cube floors = arma::min(mixed_, 2);
        for (arma::uword sample = 0; sample < mixed_.n_rows; ++sample) {
            if (desired[sample] < 1 || desired[sample] > static_cast<double>(mixed_.n_cols)) continue;
            const auto own = static_cast<arma::uword>(desired[sample]) - 1;
            const double ceiling = ceilings(sample, own, 0);
            if (ceiling >= floors.slice(0).row(sample).max())
                hopefuls_.front().push_back({sample, own, ceiling, -arma::datum::inf});
        }
    }

    void settle(arma::uword column) {
        if (column == mixed_.n_cols) {
            mostCorrect_ = hopefuls_.back().size();
            best_ = candidate_;
            return;
        }
        const bool weighted = column < candidate_.n_elem;
        for (arma::uword step = 0; step < (weighted ? weightSteps : 1); ++step) {
            if (hopefuls_[column].size() <= mostCorrect_) return;
            progress_.pulse();
            if (weighted) candidate_[column] = weightAt(step);
            keepHopefuls(column, step);
            if (hopefuls_[column + 1].size() > mostCorrect_) settle(column + 1);
        }
    }

    void keepHopefuls(arma::uword column, arma::uword step) {
        std::vector<Hopeful>& kept = hopefuls_[column + 1];
        kept.clear();
        for (Hopeful hopeful : hopefuls_[column]) {
            const double score = mixed_.at(hopeful.sample, column, step);
            const bool leads = column == 0 || score > hopeful.lead;
            if (leads) hopeful.lead = score;
            const bool lost =
                column < hopeful.own ? hopeful.lead >= hopeful.ceiling : leads != (column == hopeful.own);
            if (!lost) kept.push_back(hopeful);
        }
    }

    arma::cube mixed_;                            ///< sample, class, weight step
    std::vector<std::vector<Hopeful>> hopefuls_;  ///< by the number of settled classes
    arma::vec candidate_;
    arma::vec best_;
    std::size_t mostCorrect_ = 0;
    Progress& progress_;
};

}  // namespace

ScorePair recallBoth(const EcfNetwork& network1, const arma::mat& inputs1, const EcfNetwork& network2,
                     const arma::mat& inputs2, Progress& progress) {
    if (network1.NumC != network2.NumC || network1.MinOutput != network2.MinOutput)
        throw Refusal("The networks do not have the same classes.");
    if (inputs1.n_rows != inputs2.n_rows)
        throw Refusal("The datasets do not have the same number of samples.");
    return {classScores(network1, inputs1, progress), classScores(network2, inputs2, progress)};
}

arma::vec integratedClasses(const ScorePair& scores, const arma::vec& weights) {
    return arma::conv_to<arma::vec>::from(rowMaximumIndices(mixedScores(scores, weights)) + 1);
}

BestWeights searchWeights(const ScorePair& scores, const arma::vec& desired, Progress& progress) {
    if (desired.n_elem != scores.out1.n_rows) throw Refusal("Each sample needs one class.");
    const arma::uword weights = classCount(desired);
    if (weights > mostWeights) throw Refusal("There are too many classes to search.");
    return WeightSearch(scores, desired, weights, progress).run();
}

}  // namespace brevak::ecos
