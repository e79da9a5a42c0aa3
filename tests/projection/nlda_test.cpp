#include "projection/nlda.h"

#include "platform/numeric/random.h"
#include "shell/data/label_groups.h"
#include "shell/data/samples.h"
#include "support/fixtures.h"

namespace brevak::projection {
namespace {

using test::near;

/// The values by their definition: the largest eigenvalue of inv(W) B, deflated by the vectors so far.
arma::rowvec valuesByDefinition(const arma::mat& sample, const arma::mat& vectors) {
    const arma::mat x = inputsOf(sample);
    arma::mat mmm(x.n_cols, x.n_cols);
    for (const LabelGroup& group : groupByLabel(targetsOf(sample))) {
        const arma::rowvec mean = arma::mean(x.rows(group.rows));
        mmm += group.rows.n_elem * mean.t() * mean;
    }
    const arma::mat invW = arma::inv(x.t() * x - mmm);
    const arma::mat b = mmm - x.n_rows * arma::mean(x).t() * arma::mean(x);

    arma::rowvec values(vectors.n_cols);
    arma::mat q = invW * b;
    for (arma::uword k = 0; k < values.n_elem; ++k) {
        values(k) = arma::abs(arma::eig_gen(q)).max();
        const arma::mat d = vectors.head_cols(k + 1);
        q = (arma::eye(arma::size(q)) - invW * d * arma::inv(d.t() * invW * d) * d.t()) * invW * b;
    }
    return values;
}

TEST(Nlda, DiscriminatesIris) {
    const auto [values, vectors] = nlda(test::example("iris.txt"));
    EXPECT_TRUE(near(values, arma::rowvec{32.1919, 9.59865, 3.81335, 1.99870}, 5e-5));
    EXPECT_TRUE(near(vectors.col(0), arma::vec{-0.208742, -0.386204, 0.554012, 0.707350}, 5e-7));
    EXPECT_TRUE(near(nlda(test::example("iris.txt"), 2).discrim_vec, vectors.head_cols(2)));
}

TEST(Nlda, FollowsTheDefinitionWithOrthogonalVectors) {
    Random random(1);
    const arma::mat manyClasses =
        arma::join_rows(random.normalMatrix(40, 3), arma::floor(arma::regspace(0, 39) / 3) * 2.5);
    const arma::mat oneVariable{{1, 0}, {2, 0}, {4, 5}, {7, 5}};
    // The classes differ along the first variable alone, so the second vector separates nothing.
    const arma::mat exhausted{{0, 0, 1}, {0, 2, 1}, {2, 0, 1}, {2, 2, 1}, {6, 1, 2}, {8, 1, 2}};
    for (const arma::mat& sample : {test::example("wine.txt"), manyClasses, oneVariable, exhausted}) {
        const auto [values, vectors] = nlda(sample);
        EXPECT_TRUE(near(values, valuesByDefinition(sample, vectors), 1e-7));
        EXPECT_TRUE(near(vectors.t() * vectors, arma::eye(sample.n_cols - 1, sample.n_cols - 1), 1e-10));
    }
}

/// Three classes whose discriminants are the first two variables, of n = 200, the second separating its
/// classes `margin` times the least that counts, n eps |G|: each variable's spread within the classes lies
/// in two samples of its own, every value an integer, so the scatter's factors are those of its
/// definition to the last digits.
arma::mat nearlySpentSecondDirection(double margin) {
    constexpr arma::uword variables = 200;
    constexpr arma::uword perClass = 140;
    // G's singular values are sqrt(140) and sqrt(140) sqrt(3) / spread, and |G| is nearly the first.
    const double spread = std::round(std::sqrt(3.0) / (variables * arma::datum::eps * margin));
    arma::mat sample(3 * perClass, variables + 1, arma::fill::zeros);
    const arma::rowvec first{1, -1, 0};
    const arma::rowvec second{1, 1, -2};
    for (arma::uword row = 0; row < sample.n_rows; ++row) {
        const arma::uword label = row / perClass;
        sample(row, 0) = first(label);
        sample(row, 1) = second(label);
        sample(row, variables) = static_cast<double>(label) + 1;
    }
    for (arma::uword j = 0; j < variables; ++j) {
        const double deviation = j == 1 ? spread : 1;
        sample(2 * j, j) += deviation;
        sample(2 * j + 1, j) -= deviation;
    }
    return sample;
}

TEST(Nlda, KeepsADirectionJustAboveRoundingAndLeavesOutOneJustBelow) {
    for (const double margin : {1.001, 0.999}) {
        const arma::mat sample = nearlySpentSecondDirection(margin);
        const double spread = sample(2, 1) - sample(3, 1);
        const auto [values, vectors] = nlda(sample, 3);
        EXPECT_TRUE(near(values.head(1), arma::rowvec{140}, 1e-9)) << margin;
        if (margin > 1) {
            // 140 * 3 / (spread / 2)^2, the value by its definition.
            EXPECT_NEAR(values(1) / (140 * 12 / (spread * spread)), 1, 1e-6);
            EXPECT_NEAR(vectors(1, 1), 1, 1e-9);
        } else {
            EXPECT_EQ(values(1), 0);
        }
        EXPECT_EQ(values(2), 0) << margin;
        EXPECT_TRUE(near(vectors.t() * vectors, arma::eye(3, 3), 1e-12)) << margin;
    }
}

TEST(Nlda, ReportsASingleClassOnTheConsole) {
    testing::internal::CaptureStdout();
    EXPECT_THROW(nlda({{1, 2, 1}, {3, 5, 1}}), Refusal);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: initial training data set contains only one class data!!\n");
}

TEST(Nlda, FailsOnSingularScatterButNotNearIt) {
    const arma::mat iris = test::example("iris.txt");
    const arma::vec constantInEachClass = iris.col(4) / 10;
    const arma::vec notFinite(iris.n_rows, arma::fill::value(arma::datum::nan));
    for (const arma::vec& added : {constantInEachClass, arma::vec(iris.col(1)), notFinite}) {
        EXPECT_THROW(nlda(arma::join_rows(added, iris)), Refusal);
    }
    EXPECT_THROW(nlda(iris.rows(49, 51)), Refusal);

    const arma::vec nearCopy = iris.col(1) + 1e-7 * Random(1).normalMatrix(iris.n_rows, 1);
    EXPECT_TRUE(nlda(arma::join_rows(nearCopy, iris)).discrim_vec.is_finite());
}

}  // namespace
}  // namespace brevak::projection
