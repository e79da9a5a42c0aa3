#include "projection/projection.h"

#include "platform/numeric/random.h"
#include "platform/numeric/refusal.h"
#include "support/fixtures.h"

namespace brevak::projection {
namespace {

using test::near;

TEST(Projection, ProjectsIrisOnItsComponentsWithoutCentring) {
    const arma::mat iris = test::example("iris.txt");
    const Projection projection = principalProjection(iris, true);
    EXPECT_TRUE(near(projection.eigval, arma::vec{4.22824, 0.242671, 0.0782095, 0.0238351}, 5e-6));
    EXPECT_TRUE(near(projection.ndata * projection.eigvec.head(4).t(), iris.head_cols(4)));
    EXPECT_TRUE(near(projection.leading(2), arma::join_rows(projection.ndata.head_cols(2), iris.col(4))));
}

TEST(Projection, ProjectsWideDataOnEveryVector) {
    const arma::mat data = arma::join_rows(Random(4).normalMatrix(6, 30), arma::vec{1, 2, 1, 2, 1, 2});
    const Projection projection = principalProjection(data, true);
    ASSERT_EQ(projection.eigvec.size(), 30);
    EXPECT_EQ(arma::accu(projection.eigval > 0), 5);
    EXPECT_TRUE(near(projection.ndata * projection.eigvec.head(30).t(), data.head_cols(30)));
    EXPECT_TRUE(near(projection.leading(29).tail_cols(1), data.tail_cols(1), 0));
}

TEST(Projection, ProjectsOnTheDiscriminantsWithTheLabelsLast) {
    const arma::mat wine = test::example("wine.txt");
    const Projection projection = discriminantProjection(wine);
    const arma::uword inputs = wine.n_cols - 1;
    ASSERT_EQ(projection.ndata.n_cols, wine.n_cols);
    EXPECT_TRUE(
        near(projection.ndata.head_cols(inputs), wine.head_cols(inputs) * projection.eigvec.head(inputs)));
    EXPECT_TRUE(near(projection.ndata.tail_cols(1), wine.tail_cols(1), 0));
}

TEST(Projection, FindsNoVarianceInConstantColumns) {
    const arma::mat constant(3, 2, arma::fill::value(0.1));
    EXPECT_TRUE(near(principalProjection(constant, false).eigval, arma::vec{0, 0}, 0));
}

TEST(Projection, RefusesDataThatAreNotFinite) {
    for (const double bad : {arma::datum::nan, arma::datum::inf}) {
        const arma::mat data{{1, bad, 1}, {2, 3, 2}, {4, 1, 1}, {0, 2, 2}};
        EXPECT_THROW(principalProjection(data, true), Refusal) << bad;
        EXPECT_THROW(discriminantProjection(data), Refusal) << bad;
    }
}

}  // namespace
}  // namespace brevak::projection
