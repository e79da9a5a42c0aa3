#include "visual/v2d2_data.h"

#include "support/fixtures.h"

namespace brevak::visual {
namespace {

using test::near;
using testing::ElementsAre;

TEST(V2d2Data, ScalesEachColumnAndSkipsNaN) {
    const double nan = arma::datum::nan;
    const V2d2Data data = v2d2_selectdata({"a", {{2, 7, nan}, {6, nan, -1}, {3, 7, 1}}}).value();
    EXPECT_TRUE(near(data.Data1, {{0, 0.5, nan}, {1, nan, 0}, {0.25, 0.5, 1}}));
}

TEST(V2d2Data, NumbersTheSamplesOfOneColumnAndRefusesFewerThanTwo) {
    EXPECT_TRUE(near(v2d2_selectdata({"a", arma::vec{9, 4, 5}}).value().Data0, {{9, 1}, {4, 2}, {5, 3}}));
    for (const arma::mat& values : {arma::mat(), arma::mat(1, 4), arma::mat(3, 0)})
        EXPECT_FALSE(v2d2_selectdata({"a", values}));
}

TEST(V2d2Data, ThinsTheVariableTicks) {
    EXPECT_EQ(variableTicks(10).size(), 10);
    EXPECT_THAT(variableTicks(11), ElementsAre(1, 3, 5, 7, 9, 11));
    EXPECT_THAT(variableTicks(21), ElementsAre(1, 5, 10, 15, 20));
    EXPECT_THAT(variableTicks(51), ElementsAre(1, 10, 20, 30, 40, 50));
    EXPECT_THAT(variableTicks(101), ElementsAre(1, 20, 40, 60, 80, 100));
    EXPECT_THAT(variableTicks(201), ElementsAre(1, 201));
}

}  // namespace
}  // namespace brevak::visual
