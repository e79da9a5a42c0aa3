#include "features/snr.h"

#include "platform/numeric/refusal.h"
#include "support/fixtures.h"

namespace brevak::features {
namespace {

using test::near;
using testing::ElementsAre;

const double nan = arma::datum::nan;
const double inf = arma::datum::inf;

TEST(Snr, RanksIris) {
    const arma::mat iris = test::example("iris.txt");
    const SnrRanking ranking = snr(iris, 4);
    EXPECT_THAT(ranking.geneout, ElementsAre(3, 4, 1, 2));
    EXPECT_TRUE(near(ranking.snrout, arma::vec{3.44661, 2.69733, 1.23704, 0.781101}, 5e-6));
    EXPECT_TRUE(near(ranking.dataout, iris.cols(arma::uvec{2, 3, 0, 1, 4}), 0));
}

TEST(Snr, ScoresOneVariable) {
    const struct {
        arma::vec values;
        TestType type;
        double score;
    } cases[] = {
        {{1, 3, 5, 0, 0, 0}, TestType::Either, 1.5},
        {{0, 0, 0, 1, 3, 5}, TestType::Either, 1.5},
        {{0, 0, 0, 1, 3, 5}, TestType::Above, -1.5},
        {{1, 3, 5, 0, 0, 0}, TestType::Below, -1.5},
        {{0.3, 0.3, 0.3, 0.1, 0.1, 0.1}, TestType::Either, 0.5},  // constant, though their sums round
        {{2, 2, 2, -2, -2, -2}, TestType::Either, inf},
        {{0, 0, 0, 0, 0, 0}, TestType::Either, 0},
    };
    for (const auto& [values, type, score] : cases) {
        const arma::mat data = arma::join_rows(values, arma::vec{1, 1, 1, 0, 0, 0});
        EXPECT_DOUBLE_EQ(snr(data, 1, type).snrout(0), score) << values.t();
    }
}

TEST(Snr, PutsTheHigherNumberFirstOnTiesAndNanLast) {
    const arma::mat data{{5, nan, 5, 1, 1}, {0, 0, 0, 0, 2}, {1, 1, 1, 3, 2}};
    EXPECT_THAT(snr(data, 4).geneout, ElementsAre(3, 1, 4, 2));
    EXPECT_THAT(snr(data, 1).geneout, ElementsAre(3));
}

TEST(Snr, MergesTheListsOfMoreThanTwoClasses) {
    // Variable 3 sets class 1 apart, variable 1 classes 2 and 3; variable 2 none.
    const arma::mat data{{5, 1, 9, 1}, {6, 2, 8, 1}, {9, 1, 0, 2}, {10, 2, 1, 2}, {1, 1, 0, 3}, {2, 2, 1, 3}};
    const SnrRanking ranking = snr(data, 1);
    EXPECT_THAT(ranking.geneout, ElementsAre(3, 1));
    EXPECT_NEAR(ranking.snrout(1), 6 / (std::sqrt(0.5) + std::sqrt(17.0 / 3)), 1e-12);
}

TEST(Snr, ListsEveryVariableWhenAClassIsMissing) {
    const SnrRanking ranking = snr({{1, 4, 2}, {2, 7, 3}, {3, 5, 3}}, 2);
    EXPECT_THAT(ranking.geneout, ElementsAre(2, 1));
    EXPECT_TRUE(near(ranking.snrout, arma::vec{nan, nan}));
}

TEST(Snr, RefusesRanksOutsideTheVariables) {
    const arma::mat data{{1, 1}, {2, 2}};
    EXPECT_THROW(snr(data, 0), Refusal);
    EXPECT_THROW(snr(data, 2), Refusal);
}

}  // namespace
}  // namespace brevak::features
