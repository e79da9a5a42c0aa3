#include <cstring>

#include "networks/distances.h"
#include "networks/kmeans.h"
#include "networks/mixture_training.h"
#include "platform/numeric/linear_algebra.h"
#include "support/fixtures.h"

namespace brevak::networks {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::ThrowsMessage;

constexpr TrainingOptions silent{.display = Display::Silent};

TEST(KMeans, GivesTiesToTheFirstCentreAndLeavesAnUnusedOneInPlace) {
    Random random(1);
    const arma::vec points{0, 2, 4};
    const KMeansResult result =
        kmeans1(arma::vec{1, 3, 50}, points, {.weightPrecision = 1e-9, .errorPrecision = 1e-9}, random);
    EXPECT_TRUE(near(result.centres, arma::vec{1, 4, 50}));
    EXPECT_TRUE(near(result.post, {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_THAT(result.errlog, ElementsAre(3, 2, 2));

    EXPECT_THAT([&] { kmeans1(arma::zeros(4), points, silent, random); },
                ThrowsMessage<std::exception>("More centres than data"));
    EXPECT_THAT([&] { kmeans1(arma::zeros(1, 2), points, silent, random); },
                ThrowsMessage<std::exception>("Data dimension does not match dimension of centres"));
}

TEST(Mixture, AllTypesAgreeOnOneGaussianThatEachCanDescribe) {
    Random random(2);
    const arma::mat x = random.normalMatrix(5, 3);
    const arma::vec expected = arma::prod(arma::normpdf(x, 0.0, std::sqrt(2.0)), 1);
    for (const auto& [type, nwts] : {std::pair{"spherical", 5}, {"diag", 7}, {"full", 13}, {"ppca", 9}}) {
        GaussianMixture mix = gmm(3, 1, type, random);
        EXPECT_EQ(mix.nwts, nwts);
        mix.centres.zeros();
        mix.covars[0] *= 2 / mix.covars[0](0);
        mix.lambda.fill(2);
        EXPECT_TRUE(near(gmmprob(mix, x), expected)) << type;
    }
}

TEST(Mixture, FloorsTheSphericalNormaliserAndGivesFarSamplesNoPosterior) {
    Random random(3);
    GaussianMixture mix = gmm(2, 1, "spherical", random);
    mix.centres.zeros();
    mix.covars[0].fill(1e-6);
    const arma::mat x{{0, 0}, {9, 9}};
    EXPECT_TRUE(near(gmmactiv(mix, x), arma::vec{1e5, 0}, 1e-9));
    EXPECT_TRUE(near(gmmpost(mix, x).post, arma::vec{1, 0}));
}

TEST(MixtureTraining, EveryTypeRaisesTheLikelihoodAndFindsTwoClusters) {
    Random random(4);
    arma::mat x = random.normalMatrix(400, 3) * arma::mat{{1, 0.5, 0}, {0, 1, 0}, {0, 0, 0.5}};
    x.tail_rows(100) += 10;
    for (const char* type : {"spherical", "diag", "full", "ppca"}) {
        const GaussianMixture start = gmminit(gmm(3, 2, type, random), x, silent, random);
        const auto [mix, options, errlog] = gmmem(start, x, {.errorPrecision = 1e-6});
        EXPECT_TRUE(near(arma::sort(mix.priors), {0.25, 0.75}, 1e-6)) << type;
        EXPECT_TRUE(near(mix.centres.row(mix.priors.index_min()), arma::mean(x.tail_rows(100)), 1e-6))
            << type;
        EXPECT_LT(errlog.size(), 100);
        EXPECT_LE(options.finalError, errlog.front() + 1e-9);
        EXPECT_NEAR(options.finalError, -arma::accu(arma::log(gmmprob(mix, x))), 1e-8);
    }
}

TEST(MixtureTraining, RestoresCollapsedAndUndefinedVariances) {
    Random random(5);
    for (const char* type : {"spherical", "diag", "full"}) {
        GaussianMixture start = gmm(1, 2, type, random);
        start.centres = arma::vec{3, 1000};
        start.covars = {arma::mat{2.0}, arma::mat{5.0}};
        const GaussianMixture mix =
            gmmem(start, arma::vec{4, 4}, {.display = Display::Silent, .cycles = 1}).mix;
        EXPECT_TRUE(near(mix.centres, arma::vec{4, 0})) << type;
        EXPECT_TRUE(near(arma::join_rows(mix.covars[0], mix.covars[1]), {2, 5})) << type;
    }
}

TEST(MixtureTraining, KeepsTheMixtureWhenEveryDensityUnderflows) {
    Random random(6);
    const arma::mat wide = 100 * random.normalMatrix(12, 500);
    const GaussianMixture start = gmminit(gmm(500, 3, "spherical", random), wide, silent, random);
    ASSERT_FALSE(arma::any(gmmprob(start, wide)));
    EXPECT_TRUE(near(gmmem(start, wide, silent).mix.centres, start.centres, 0));
}

bool bitsEqual(const arma::mat& a, const arma::mat& b) {
    return arma::size(a) == arma::size(b) &&
           std::memcmp(a.memptr(), b.memptr(), a.n_elem * sizeof(double)) == 0;
}

/// The training on `threads` threads, as OPENBLAS_NUM_THREADS would give them.
FittedMixture onThreads(int threads, const GaussianMixture& start, const arma::mat& x,
                        const TrainingOptions& options) {
    const int previous = coreCount();
    const LimitedBy previousLimit = coreLimit();
    setCoreCount(threads);
    setCoreLimit(LimitedBy::Nothing);
    FittedMixture fitted = gmmem(start, x, options);
    setCoreCount(previous);
    setCoreLimit(previousLimit);
    return fitted;
}

TEST(MixtureTraining, ASphericalStepInBlocksOfComponentsIsOneOverAllOnAnyCores) {
    computeOnOneThread();
    Random random(7);
    // Enough components for many blocks, the last one short, and two far ones that get no samples.
    const arma::mat x = random.normalMatrix(6000, 8);
    GaussianMixture start = gmminit(gmm(8, 171, "spherical", random), x, silent, random);
    start.centres.row(0).fill(1e3);
    start.centres.row(170).fill(-1e3);

    // One step as the textbook writes it, over all components at once.
    GaussianMixture expected = start;
    const Posteriors posteriors = gmmpost(start, x);
    const arma::rowvec weights = arma::sum(posteriors.post, 0);
    expected.priors = weights / 6000.0;
    expected.centres = posteriors.post.t() * x;
    expected.centres.each_col() /= arma::clamp(weights.t(), 1e-10, arma::datum::inf);
    const arma::mat d2 = dist2(x, expected.centres);
    for (arma::uword j = 0; j < 171; ++j) {
        if (weights[j] > 0)
            expected.covars[j].fill(arma::dot(posteriors.post.col(j), d2.col(j)) / weights[j] / 8);
    }
    const TrainingOptions oneStep{.display = Display::Silent, .cycles = 1};
    const GaussianMixture one = onThreads(1, start, x, oneStep).mix;
    EXPECT_TRUE(near(one.centres, expected.centres, 1e-12));
    EXPECT_TRUE(near(one.priors, expected.priors, 1e-15));
    EXPECT_DOUBLE_EQ(one.covars[0](0), start.covars[0](0));
    for (arma::uword j = 1; j < 170; ++j) EXPECT_NEAR(one.covars[j](0), expected.covars[j](0), 1e-12) << j;

    const TrainingOptions fiveSteps{.display = Display::Silent, .cycles = 5};
    const FittedMixture alone = onThreads(1, start, x, fiveSteps);
    for (const int threads : {3, 8}) {
        const FittedMixture more = onThreads(threads, start, x, fiveSteps);
        EXPECT_TRUE(bitsEqual(more.mix.centres, alone.mix.centres)) << threads;
        EXPECT_TRUE(bitsEqual(more.mix.priors, alone.mix.priors)) << threads;
        for (arma::uword j = 0; j < 171; ++j)
            EXPECT_TRUE(bitsEqual(more.mix.covars[j], alone.mix.covars[j])) << threads << " " << j;
        EXPECT_EQ(more.errlog, alone.errlog) << threads;
    }
}

}  // namespace
}  // namespace brevak::networks
