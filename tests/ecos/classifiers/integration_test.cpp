#include "ecos/classifiers/integration.h"

#include "platform/numeric/random.h"
#include "platform/numeric/refusal.h"
#include "support/fixtures.h"

namespace brevak::ecos {
namespace {

/// Tries every candidate in turn.
BestWeights exhaustiveSearch(const ScorePair& scores, const arma::vec& desired) {
    const auto count = static_cast<arma::uword>(desired.max() - desired.min()) + 1;
    BestWeights best{arma::zeros(count)};
    for (int t = 0; t < std::pow(10, count); ++t) {
        arma::vec weights(count);
        int digits = t;
        for (arma::uword c = count; c-- > 0; digits /= 10) weights[c] = (digits + 1) % 10 * 0.1;
        const double correct = arma::accu(integratedClasses(scores, weights) == desired);
        if (correct / desired.n_elem > best.accuracy) best = {weights, correct / desired.n_elem};
    }
    return best;
}

TEST(Integration, WeightsTheFirstNetworkAndSumsClassesWithoutAWeight) {
    const ScorePair scores{{{1, 0, 0}, {0, 1, 0.3}, {0.5, 0.5, 0}}, {{0, 1, 0}, {1, 0, 0.3}, {0.5, 0.5, 0}}};
    EXPECT_TRUE(test::near(integratedClasses(scores, {0.9, 0.9, 0.9}), arma::vec{1, 2, 1}));
    EXPECT_TRUE(test::near(integratedClasses(scores, {0, 0, 0}), arma::vec{2, 1, 1}));
    EXPECT_TRUE(test::near(integratedClasses(scores, {0.5, 0.5}), arma::vec{1, 3, 1}));
    EXPECT_THROW(integratedClasses(scores, arma::vec()), Refusal);
    EXPECT_THROW(integratedClasses(scores, arma::zeros(4)), Refusal);
}

TEST(Integration, FindsTheEarliestBestCandidate) {
    Random random(1);
    for (int trial = 0; trial < 40; ++trial) {
        // Coarse scores give ties, both between classes and between candidates.
        const double levels = trial % 2 ? 3 : 1000;
        const auto draw = [&]() -> arma::mat { return arma::floor(random.uniformMatrix(20, 3) * levels); };
        ScorePair scores{draw(), draw()};
        scores.out1(trial % 20, trial % 3) = arma::datum::nan;
        const arma::vec desired = arma::ceil(random.uniformMatrix(20, 1) * (1 + trial % 3)) + trial / 30;

        const BestWeights expected = exhaustiveSearch(scores, desired);
        const BestWeights found = searchWeights(scores, desired);
        EXPECT_EQ(found.accuracy, expected.accuracy) << trial;
        EXPECT_TRUE(test::near(found.bw, expected.bw)) << trial;
    }
}

TEST(Integration, StopsAtAPerfectCandidateAndRefusesTenClasses) {
    const BestWeights best = searchWeights({arma::eye(9, 9), arma::eye(9, 9)}, arma::regspace(1, 9));
    EXPECT_EQ(best.accuracy, 1);
    EXPECT_TRUE(test::near(best.bw, arma::ones(9) / 10));
    EXPECT_THROW(searchWeights({arma::eye(10, 10), arma::eye(10, 10)}, arma::regspace(1, 10)), Refusal);
}

}  // namespace
}  // namespace brevak::ecos
