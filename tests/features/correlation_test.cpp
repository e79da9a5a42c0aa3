#include "features/correlation.h"

#include "features/significance.h"
#include "platform/numeric/random.h"
#include "support/fixtures.h"

namespace brevak::features {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

TEST(Correlation, CorrelatesIris) {
    const auto [corr, prob] = corrcoef(test::example("iris.txt"));
    EXPECT_NEAR(corr(0, 1), -0.117570, 5e-7);
    EXPECT_NEAR(prob(0, 1), 0.151898, 5e-7);
    EXPECT_NEAR(corr(4, 3), 0.956547, 5e-7);
    EXPECT_NEAR(prob(4, 3), 4.15531e-81, 5e-87);
}

TEST(Correlation, CoversEverySampleOfALongDatasetFarFromZero) {
    const arma::mat data = Random(1).normalMatrix(1000, 3);
    EXPECT_TRUE(test::near(corrcoef(data + 1e6).corr, arma::cor(data), 1e-9));
}

TEST(Correlation, KeepsConstantVariablesApartAndPerfectOnesInRange) {
    const double nan = arma::datum::nan;
    const auto [corr, prob] = corrcoef({{0.1, 0.1, -0.3}, {0.2, 0.1, -0.6}, {0.7, 0.1, -2.1}});
    EXPECT_TRUE(test::near(corr, {{1, nan, -1}, {nan, nan, nan}, {-1, nan, 1}}));
    EXPECT_TRUE(test::near(prob, {{1, nan, 0}, {nan, nan, nan}, {0, nan, 1}}, 1e-7));
    EXPECT_TRUE(std::isnan(corrcoef({{1, 2}, {2, 5}}).prob(0, 1)));
}

TEST(Correlation, GivesPValuesToFullPrecision) {
    const struct {
        double r;
        std::size_t samples;
        double p;
    } cases[] = {
        {0.5, 3, 0.6666666666666666},        {-0.99, 20, 9.159623478939134e-17},
        {0.29, 202, 2.8339497960888792e-05}, {1e-09, 5000, 0.999999943595148},
        {0.02, 5000, 0.15736149514836514},   {-0.29, 5000, 1.7679942534247234e-97},
        {0.4, 5000, 1.67471638970697e-191},
    };
    for (const auto& [r, samples, p] : cases) EXPECT_NEAR(pValue(r, samples) / p, 1, 1e-12) << r;
}

TEST(Correlation, SelectsByItsCutOffs) {
    const Correlations given{{{1, -0.8, 0.5}, {-0.8, 1, 0.1}, {0.5, 0.1, 1}},
                             {{1, 0.01, 0.05}, {0.01, 1, 0.7}, {0.05, 0.7, 1}}};
    EXPECT_THAT(selectByCorrelation(given, 1, {0.5, 0.05}),
                ElementsAre(FieldsAre(2, 1, 0.8, 0.01), FieldsAre(3, 1, 0.5, 0.05)));
    EXPECT_THAT(selectPairs(given, {0.5, 0.05}),
                ElementsAre(FieldsAre(3, 1, 0.5, 0.05), FieldsAre(1, 3, 0.5, 0.05)));
    EXPECT_THAT(selectByProbability(given, 1, 0.05), ElementsAre(FieldsAre(2, 1, -0.8, 0.01)));
}

}  // namespace
}  // namespace brevak::features
