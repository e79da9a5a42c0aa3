#include "ecos/clustering/ecm.h"
#include "ecos/clustering/kmc.h"
#include "platform/numeric/refusal.h"
#include "shell/data/normdata.h"
#include "support/fixtures.h"

namespace brevak::ecos {
namespace {

using test::near;

TEST(Ecm, StartsGrowsOrKeepsAClusterForEachSample) {
    // On the diagonal a distance is the difference in one variable. The last sample is nearer to the first
    // centre, but the second cluster takes it in with a smaller radius.
    const arma::mat data = arma::repmat(arma::vec{0, 0.3, 0.1, 0.7, 0.4}, 1, 2);
    const EcmModel model = ecm1(data, {.dthr = 0.21, .minfield = 0});
    EXPECT_TRUE(near(model.clusters.Cent, {{0.15, 0.15}, {0.55, 0.55}}));
    EXPECT_TRUE(near(model.Radius, arma::vec{0.15, 0.15}));
    EXPECT_TRUE(near(model.clusters.Index, arma::vec{1, 1, 1, 2, 2}));
    EXPECT_TRUE(near(model.clusters.Dist, arma::vec{0.15, 0.15, 0.05, 0.15, 0.15}));
}

TEST(Ecm, GoesOnFromAModelAsIfInOnePass) {
    const arma::mat iris = normdata(test::example("iris.txt").head_cols(4)).data;
    const EcmModel whole = ecm1(iris, {.dthr = 0.15});
    const EcmModel continued = ecm1(iris.tail_rows(75), {}, ecm1(iris.head_rows(75), {.dthr = 0.15}));
    EXPECT_TRUE(near(continued.clusters.Cent, whole.clusters.Cent, 0));
    EXPECT_NO_THROW(continued.check());
    EXPECT_LE(whole.Radius.max(), 0.15);
    EXPECT_LE(whole.clusters.Dist.max(), 0.15);

    EXPECT_THROW(ecm1(iris.head_cols(3), {}, whole), Refusal);
    EXPECT_THROW(ecm1({{0, arma::datum::nan}}, {}), Refusal);
}

TEST(KMeansClustering, SettlesOnTheMeansWhateverTheScale) {
    Random random(1);
    for (const double scale : {1.0, 1e-9}) {
        const arma::mat data = test::example("iris.txt").head_cols(4) * scale;
        const Clusters found = kmc1(data, 3, random);
        for (arma::uword c = 0; c < 3; ++c) {
            const arma::mat members = data.rows(arma::find(found.Index == c + 1));
            EXPECT_TRUE(near(found.Cent.row(c) / scale, arma::mean(members) / scale));
        }
        const arma::rowvec offset =
            data.row(0) - found.Cent.row(static_cast<arma::uword>(found.Index[0]) - 1);
        EXPECT_NEAR(found.Dist[0] / scale, arma::norm(offset) / scale, 1e-12);
        EXPECT_THROW(kmc1(data, 151, random), Refusal);
    }
}

}  // namespace
}  // namespace brevak::ecos
