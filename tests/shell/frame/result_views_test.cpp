#include "shell/frame/result_views.h"

#include "support/fixtures.h"

namespace brevak::test {
namespace {

using testing::ElementsAre;

// Of two samples of class 2, one was taken for class 1. Class 3 does not occur.
const arma::mat counts{{4, 0, 0}, {1, 1, 0}, {0, 0, 0}};

TEST(ResultViews, ConfusionGridHasPredictedClassesInRowsFromTheTop) {
    const Plot plot = confusionGrid(counts);
    const Texts& cells = plot.get<Texts>();
    EXPECT_THAT(cells.texts, ElementsAre("4", "1", "0", "0", "1", "0", "0", "0", "0"));
    EXPECT_EQ(std::pair(cells.x[1], cells.y[1]), std::pair(1.5, 2.5));
    EXPECT_THAT(plot.y.ticks->labels, ElementsAre("3", "2", "1"));
}

TEST(ResultViews, BarsDivideByTheSamplesOfTheClass) {
    EXPECT_TRUE(near(classAccuracyBars(counts).get<Bars>().heights, arma::vec{100, 50, arma::datum::nan}));
}

}  // namespace
}  // namespace brevak::test
