#include "features/bicluster.h"

#include <sstream>

#include "shell/data/samples.h"
#include "support/fixtures.h"

namespace brevak::features {
namespace {

using testing::ElementsAre;

struct Bicluster : testing::Test {
    const arma::mat oneOddRow{{1, 2, 3, 4}, {2, 3, 4, 5}, {3, 4, 5, 6}, {9, 1, 7, 2}, {4, 5, 6, 7}};
    std::ostringstream console;
};

TEST_F(Bicluster, ShrinksWine) {
    const BiclusterSteps steps = bicluster(inputsOf(test::example("wine.txt")), 0.1, console);
    ASSERT_EQ(steps.size(), 71);
    EXPECT_EQ(steps.at(0).dvar.n_elem, 177);
    const BiclusterStep last = steps.at(70);
    EXPECT_EQ(last.dvar.n_elem, 107);
    EXPECT_THAT(last.dvac, ElementsAre(3, 6, 7, 8, 9, 11, 12));
    EXPECT_NEAR(last.msr, 0.100765, 5e-7);
}

TEST_F(Bicluster, RecordsTheResidueFromBeforeTheRemoval) {
    const BiclusterSteps steps = bicluster(oneOddRow, 0, console);
    ASSERT_EQ(steps.size(), 1);
    EXPECT_THAT(steps.at(0).dvar, ElementsAre(1, 2, 3, 5));
    EXPECT_THAT(steps.at(0).dvac, ElementsAre(1, 2, 3, 4));
    EXPECT_NEAR(steps.at(0).msr, 2.59, 1e-12);
    EXPECT_EQ(console.str(), "HIJ=2.59, Row=4\n");
}

TEST_F(Bicluster, RemovesAColumnOnATieAndFailsOnTheLastOne) {
    EXPECT_THROW(bicluster({{1, 5}, {2, 1}, {7, 3}}, 0.5, console), std::runtime_error);
    EXPECT_EQ(console.str(), "HIJ=2.72222, Row=1\n");
}

TEST_F(Bicluster, FindsNoStepWhereNoRowNeedsToGo) {
    for (const double thres : {3.0, arma::datum::nan, -arma::datum::inf, -1e16}) {
        EXPECT_TRUE(bicluster(oneOddRow, thres, console).empty()) << thres;
    }
    EXPECT_TRUE(bicluster(oneOddRow.t(), 0.5, console).empty());
    EXPECT_TRUE(bicluster({{1, 5}, {2, arma::datum::inf}, {7, 3}}, 0.5, console).empty());
    EXPECT_TRUE(bicluster(arma::vec{4}, -1, console).empty());
}

}  // namespace
}  // namespace brevak::features
