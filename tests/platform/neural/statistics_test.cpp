#include "platform/neural/classifier.h"
#include "platform/neural/pca.h"
#include "platform/numeric/random.h"
#include "support/fixtures.h"

namespace brevak::test {
namespace {

using testing::ThrowsMessage;

TEST(Confmat, CountsTrueClassesInRowsAndGivesTiesToTheFirstClass) {
    const arma::mat outputs{{800, 1}, {0.5, 0.5}, {800, 900}, {0, 1}};
    const Confusion confusion = confmat(outputs, {{1, 0}, {0, 1}, {0, 1}, {0, 1}});
    EXPECT_TRUE(near(confusion.counts, {{1, 0}, {1, 2}}));
    EXPECT_EQ(confusion.percentCorrect, 75);
    EXPECT_TRUE(near(winningClasses(outputs), arma::vec{1, 1, 2, 2}));
    EXPECT_THAT([&] { confmat(outputs, arma::mat(4, 3)); },
                ThrowsMessage<std::exception>("Outputs and targets are different sizes"));
}

TEST(Confmat, ReadsOneColumnOrNoneAsTwoClasses) {
    EXPECT_TRUE(near(confmat(arma::vec{1, 0.5, 0.6}, arma::vec{1, 1, 0}).counts, {{0, 1}, {1, 1}}));
    EXPECT_TRUE(near(confmat({}, {}).counts, arma::zeros(2, 2)));
}

TEST(Pca, FindsTheLeadingComponentsOfIris) {
    const arma::mat data = example("iris.txt").head_cols(4);
    const Eigenpairs components = pca(data, 2);
    EXPECT_TRUE(near(components.values, arma::vec{4.228, 0.2427}, 5e-3));
    EXPECT_TRUE(near(arma::var(data * components.vectors).t(), components.values, 1e-10));

    const PrincipalSubspace subspace = ppca(arma::cov(data), 2);
    EXPECT_TRUE(near(subspace.leading.vectors, components.vectors));
    EXPECT_NEAR(subspace.noise, arma::mean(pca(data).values.tail(2)), 1e-12);
}

TEST(Pca, FindsTheComponentsOfWideDataFromTheSamples) {
    brevak::Random random(2);
    const arma::mat varied = random.normalMatrix(12, 40) * 3 + 1;
    // Repeated samples leave fewer components with variance than samples less one.
    const arma::mat repeated = arma::join_cols(varied.head_rows(5), varied.head_rows(5));
    for (const auto& [data, varying] : {std::pair{varied, 11}, std::pair{repeated, 4}}) {
        const arma::uword count = data.n_cols;
        Eigenpairs expected;
        arma::eig_sym(expected.values, expected.vectors, arma::cov(data));
        expected = {arma::reverse(expected.values), arma::fliplr(expected.vectors)};
        makeLargestEntriesPositive(expected.vectors);

        const PrincipalComponents components = principalComponents(data);
        ASSERT_EQ(components.values.n_elem, count);
        EXPECT_TRUE(near(components.values.head(varying), expected.values.head(varying), 1e-12));
        EXPECT_TRUE(near(components.values.tail(count - varying), arma::zeros(count - varying), 0));
        const arma::mat vectors = components.vectors.head(count);
        EXPECT_TRUE(near(vectors.head_cols(varying), expected.vectors.head_cols(varying), 1e-10));
        EXPECT_TRUE(near(vectors.t() * vectors, arma::eye(count, count), 1e-13));
        EXPECT_TRUE(near(components.vectors.column(count - 1), vectors.col(count - 1), 1e-14));
        EXPECT_TRUE(near(components.vectors.project(data), data * vectors, 1e-12));
        EXPECT_TRUE(near(pca(data, varying + 2).vectors, vectors.head_cols(varying + 2), 1e-14));
    }
    arma::mat missing = varied;
    missing(3, 7) = arma::datum::nan;
    EXPECT_FALSE(principalComponents(missing).values.is_finite());
}

TEST(Pca, RefusesImpossibleCountsAndASingleSampleOfSeveralVariables) {
    const auto refused = ThrowsMessage<std::exception>("Number of PCs must be integer, >0, < dim");
    EXPECT_THAT([] { pca(arma::eye(3, 2), 3); }, refused);
    EXPECT_THAT([] { pca(arma::eye(3, 2), 0); }, refused);
    EXPECT_THAT([] { pca(arma::mat(3, 0)); }, refused);
    EXPECT_THAT([] { pca(arma::rowvec{1, 2}); }, refused);
    EXPECT_THAT([] { principalComponents(arma::rowvec{1, 2}); }, refused);
    EXPECT_THAT([] { principalComponents(arma::mat(0, 2)); }, refused);
    EXPECT_TRUE(near(pca(arma::vec{7}).values, arma::vec{0}));
}

}  // namespace
}  // namespace brevak::test
