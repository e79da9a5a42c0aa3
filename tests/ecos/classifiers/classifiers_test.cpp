#include <fmt/format.h>

#include "ecos/classifiers/distances.h"
#include "ecos/classifiers/preparation.h"
#include "ecos/classifiers/rules.h"
#include "ecos/classifiers/validation.h"
#include "platform/files/record.h"
#include "support/fixtures.h"

namespace brevak::ecos {
namespace {

using test::example;
using test::near;
using testing::ElementsAre;

std::vector<arma::uword> nodeCounts(const auto& network) {
    std::vector<arma::uword> counts;
    for (const auto& set : network.w) counts.push_back(set.rn);
    return counts;
}

double radiusSum(const auto& network) {
    double sum = 0;
    for (const auto& set : network.w) {
        if constexpr (requires { *set.r; }) {
            sum += arma::accu(arma::vec(*set.r));
        } else {
            sum += arma::accu(set.r);
        }
    }
    return sum;
}

TEST(Ecf, LearnsTheExamples) {
    const arma::mat iris = example("iris.txt");
    const EcfNetwork flowers = ecf41(iris);
    EXPECT_THAT(nodeCounts(flowers), ElementsAre(1, 9, 9));
    EXPECT_EQ(flowers.NumErr, 0U);
    EXPECT_NEAR(radiusSum(flowers), 1.370478, 1e-6);

    const auto wines = fromValue<EcfNetwork>(toValue(ecf41(example("wine.txt"))));
    EXPECT_NO_THROW(wines.check());
    EXPECT_THAT(nodeCounts(wines), ElementsAre(3, 14, 8));
    EXPECT_TRUE(near(wines.Error.col(0), arma::vec{5, 22, 44}));
    EXPECT_NEAR(radiusSum(wines), 3.441322, 1e-6);
    EXPECT_TRUE(near(ecf41s(example("wine.txt"), wines).Out, wines.Out, 0));

    const arma::uvec odd = arma::regspace<arma::uvec>(0, 2, 148);
    const EcfNetwork half = ecf41(iris.rows(odd));
    EXPECT_THAT(nodeCounts(half), ElementsAre(1, 5, 5));
    EXPECT_EQ(ecf41s(iris.rows(odd + 1), half).NumErr, 7U);

    const LooResult left = ecoscloo(iris, EcfParameters{});
    EXPECT_EQ(left.Error.n_rows, 10U);
    EXPECT_NEAR(left.AveRn, 18.86, 0.005);
    EXPECT_DOUBLE_EQ(left.CorrectRate, 140.0 / 150);
}

TEST(Ecf, AClassWithoutNodesScoresZeroAndASumOfZeroStillDecides) {
    const arma::mat data{{0, 2}, {0.2, 2}, {1, 4}};
    const arma::mat out = ecf41s(arma::rowvec{0.7, 4}, ecf41(data)).Out;
    EXPECT_EQ(out[1], 0);
    EXPECT_NEAR(out[0] + out[2], 1, 1e-12);
    EXPECT_EQ(out[3], 3);
    // The second sample lies on the boundary of the only node, which grew to it.
    EXPECT_TRUE(near(ecf41({{0, 1}, {0.3, 1}, {0.1, 1}}, {.maxfield = 1}).predictedClasses(), arma::ones(3)));
}

TEST(Ecf, ContinuedTrainingKeepsItsListsAndRefusesOtherClasses) {
    const arma::mat iris = example("iris.txt");
    const EcfNetwork continued = ecf41(iris.head_rows(10), ecf41(iris), {.minfield = 0.7, .mf = 5});
    EXPECT_EQ(continued.TrainSap, 160U);
    EXPECT_EQ(continued.MF, 2U);
    EXPECT_DOUBLE_EQ(continued.MinField, 0.58);
    const EcfNodeSet& first = continued.w[0];
    EXPECT_EQ((*first.exAccomBy)[0], 60);
    EXPECT_TRUE(near(*first.barycenter, arma::mean(first.exc[0].head_cols(8), 0)));

    EXPECT_ANY_THROW(ecf41(arma::rowvec{5, 3, 1, 0, 4}, continued, {}));
    for (const double mf : {0.0, 2.5}) EXPECT_ANY_THROW(ecf41(iris, {.mf = mf}));
    EXPECT_TRUE(classcheck(arma::vec{1.4, 1.6}));
}

TEST(Ecf, TakesTheLayoutsOfTrainingAndOfIncrementalLearningAndNoMixOfThem) {
    const arma::mat wine = example("wine.txt");
    const EcfNetwork trained = ecf41(wine);
    const EcfNetwork incremental = learnIncrementally(
        wine, trained, [](const EcfNetwork&, const std::vector<double>&) {}, Progress::none());
    ASSERT_EQ(arma::size(incremental.Error),
              arma::size(1, 3));  // one miss, and incremental Errors have no case
    const auto changed = [](EcfNetwork network, const std::function<void(EcfNetwork&)>& change) {
        change(network);
        return network;
    };
    const std::pair<EcfNetwork, std::string> cases[] = {
        {trained, ""},
        {incremental, ""},
        // Continued training keeps the EX of the first data, and a recall the OriTeach.
        {ecf41(wine.head_rows(10), trained, {}), ""},
        {ecf41s(wine.head_rows(5), trained), ""},
        {changed(trained, [](EcfNetwork& net) { net.Input.resize(179, 13); }),
         "the field Input has 179 rows, and should have at most 178"},
        {changed(trained, [](EcfNetwork& net) { net.Input.resize(178, 12); }),
         "the field Input has 12 columns, and should have 13"},
        {changed(trained, [](EcfNetwork& net) { net.Out.resize(178, 5); }),
         "the field Out has 5 columns, and should have at most 4"},
        {changed(trained, [](EcfNetwork& net) { net.Out = net.Out.tail_cols(1); }),
         "the fields Out and Error are not those of a training of Nd = 178 samples: Out should have 4 "
         "columns "
         "and Error 4, or none"},
        {changed(incremental, [](EcfNetwork& net) { net.Nd = 177; }),
         "the fields Out and Error are not those of a training of Nd = 177 samples: Out should have 4 "
         "columns "
         "and Error 4, or none"},
        {changed(incremental, [](EcfNetwork& net) { net.Nd = 179; }),
         "the field Out has 177 rows, where a training of Nd = 179 samples leaves 179 and incremental "
         "learning "
         "178"},
        {changed(incremental, [](EcfNetwork& net) { net.Error.insert_cols(3, 1); }),
         "the fields Out and Error are not those of incremental learning of Nd = 178 samples: Out should "
         "have 1 "
         "column and Error 3, or none"},
        {changed(incremental, [](EcfNetwork& net) { net.Teach.resize(176); }),
         "the fields Input, Teach and Out do not have a row for each sample"},
    };
    for (const auto& [network, misfit] : cases) {
        std::string refused;
        try {
            fromValue<EcfNetwork>(toValue(network)).check();
        } catch (const Misfit& caught) {
            refused = caught.what();
        }
        EXPECT_EQ(refused, misfit);
    }
}

TEST(EvolvingClassifiers, ANodeSetWhosePartsDisagreeIsRefusedNamingThePartAndItsClass) {
    const arma::mat iris = example("iris.txt");
    const EcfNetwork ecf = ecf41(iris);
    const EcmcNetwork ecmc = ecmc2(iris, {.dispmode = 0});
    ASSERT_GT(ecf.w[1].rn, 1U);
    ASSERT_GT(ecmc.w[1].rn, 1U);
    const auto refusal = [](auto network, const auto& change) {
        change(network.w[1]);
        try {
            network.check();
            return std::string("loaded");
        } catch (const Misfit& misfit) {
            return std::string(misfit.what());
        }
    };
    const arma::uword ecfNodes = ecf.w[1].rn;
    const arma::uword ecmcNodes = ecmc.w[1].rn;
    const std::pair<std::string, std::string> cases[] = {
        {refusal(ecf, [](EcfNodeSet& set) { set.r.change([&](arma::vec& r) { r.resize(set.rn - 1); }); }),
         fmt::format("the field w(2).r has {} rows, where w(2).rn is {}", ecfNodes - 1, ecfNodes)},
        {refusal(ecf,
                 [](EcfNodeSet& set) {
                     set.order.change([&](arma::rowvec& order) { order.resize(set.rn + 1); });
                 }),
         fmt::format("the field w(2).order has {} columns, where w(2).rn is {}", ecfNodes + 1, ecfNodes)},
        {refusal(ecf, [](EcfNodeSet& set) { set.exc.replace(1, arma::mat(set.exc[1].n_rows, 3)); }),
         "w(2).exc{2} has 3 columns, where NumEles + 1 is 9"},
        {refusal(ecf, [](EcfNodeSet& set) { set.w1.change([](arma::mat& w1) { w1.shed_row(0); }); }),
         fmt::format("the field w(2).w1 is {} x 8, where w(2).w is {} x 8", ecfNodes - 1, ecfNodes)},
        {refusal(ecf, [](EcfNodeSet& set) { set.w2.change([&](arma::mat& w2) { w2.resize(set.rn, 3); }); }),
         fmt::format("the field w(2).w2 is {0} x 3, and should be {0} x 2, or be empty", ecfNodes)},
        {refusal(ecmc, [](EcmcNodeSet& set) { set.r.resize(set.rn - 1); }),
         fmt::format("the field w(2).r has {} rows, where w(2).rn is {}", ecmcNodes - 1, ecmcNodes)},
        {refusal(ecmc, [](EcmcNodeSet& set) { set.exc.pop_back(); }),
         fmt::format("the field w(2).exc has {} columns, where w(2).rn is {}", ecmcNodes - 1, ecmcNodes)},
        {refusal(ecmc, [](EcmcNodeSet& set) { set.bc.shed_col(0); }),
         fmt::format("the field w(2).bc is {0} x 3, where w(2).w is {0} x 4", ecmcNodes)},
    };
    for (const auto& [refused, misfit] : cases) EXPECT_EQ(refused, misfit);
}

TEST(Ecf, CountsGoByClassWhateverTheLabels) {
    arma::mat iris = example("iris.txt");
    iris.col(4) -= 1;
    const EcfNetwork network = ecf41(iris);
    const arma::mat upper = iris.tail_rows(70);
    const ClassSummary summary = summaryn(ecf41s(upper, network), upper, 3);
    EXPECT_TRUE(near(summary.event, {0, 20, 50}));
    EXPECT_TRUE(near(summary.correct, summary.event));

    const auto ignore = [](const EcfNetwork&, const std::vector<double>&) {};
    EXPECT_GT(learnIncrementally(iris, network, ignore, Progress::none()).CorrectRate, 95);
    EXPECT_TRUE(near(ecoscloo(iris.rows(49, 60), EcfParameters{}).predicted, 2 * arma::ones(12)));
}

TEST(Ecmc, LearnsWine) {
    const auto network = fromValue<EcmcNetwork>(toValue(ecmc2(example("wine.txt"), {.dispmode = 0})));
    EXPECT_NO_THROW(network.check());
    EXPECT_THAT(nodeCounts(network), ElementsAre(11, 10, 5));
    EXPECT_TRUE(near(network.Error.col(0), arma::vec{62, 71, 82, 84, 101}));
    EXPECT_NEAR(radiusSum(network), 32.296450, 1e-6);
}

TEST(Ecmc, GrowsOverCoveredSamplesAndBearsConstantInputs) {
    const EcmcNetwork network =
        ecmc2({{0.1, 1}, {0.2, 1}, {0.35, 1}, {0.9, 3}}, {.norm = 0, .maxfield = 0.1, .dispmode = 0});
    EXPECT_TRUE(near(network.w[0].w, arma::vec{0.15, 11.0 / 40}));
    EXPECT_TRUE(near(network.w[0].r, arma::vec{0.05, 3.0 / 40}));
    EXPECT_THAT(nodeCounts(network), ElementsAre(2, 0, 1));
    EXPECT_EQ(ecmc2({{0, 7, 1}, {1, 7, 2}}, {.dispmode = 0}).NumErr, 0U);
    EXPECT_ANY_THROW(ecmc2({{0, 1}, {1, 1}}, {.dispmode = 0}));
}

TEST(Rules, AreWrittenNodeByNode) {
    const arma::mat data{{0, 1}, {1, 2}};
    EXPECT_THAT(ecf4_extractRules(ecf41(data)),
                ElementsAre("Rule 1:", "if ", "        X1 is ( 1: 0.95 )", "then    Class is [1]",
                            "Radius = 0.010000 , 1 in Cluster", " ", "", "Rule 2:", "if ",
                            "        X1 is ( 2: 0.95 )", "then    Class is [2]",
                            "Radius = 0.010000 , 1 in Cluster", " "));
    const std::vector<std::string> crisp = ecmc2_extractRules(ecmc2(data, {.dispmode = 0}));
    ASSERT_EQ(crisp.size(), 13U);
    EXPECT_EQ(crisp[2], "[0.05] and ");
}

TEST(Distances, OfOneSampleToMany) {
    const arma::mat points{{0, 0}, {3, 4}};
    EXPECT_TRUE(near(ndist(points, {3, 0}, Distance::Euclidean), arma::vec{3, 4}));
    EXPECT_TRUE(near(ndist(points, {0, 0}, Distance::Manhattan), arma::vec{0, 7}));
    EXPECT_ANY_THROW(euc(points, arma::zeros(3, 2)));
}

TEST(ClassifierProgress, EveryTrainingRunShowsOneBarThatOnlyMovesForward) {
    const arma::mat iris = example("iris.txt");
    const arma::mat half = iris.rows(arma::regspace<arma::uvec>(0, 2, iris.n_rows - 1));
    const std::vector<std::pair<std::string, std::function<void(Progress&)>>> runs{
        {"ECF", [&](Progress& progress) { ecf41(iris, {.epochs = 3, .dispmode = 0}, progress); }},
        {"ECF further", [&](Progress& progress) { ecf41(iris, ecf41(half, {.dispmode = 0}), {}, progress); }},
        {"ECMC", [&](Progress& progress) { ecmc2(iris, {.dispmode = 0}, progress); }},
        {"ECF incremental",
         [&](Progress& progress) {
             learnIncrementally(
                 iris, ecf41(half, {.dispmode = 0}), [](const EcfNetwork&, const std::vector<double>&) {},
                 progress);
         }},
        {"ECF leave-one-out", [&](Progress& progress) { ecoscloo(half, EcfParameters{}, progress); }},
        {"ECMC leave-one-out", [&](Progress& progress) { ecoscloo(half, EcmcParameters{}, progress); }},
    };
    for (const auto& [name, run] : runs) {
        test::RecordedProgress progress;
        run(progress);
        EXPECT_TRUE(test::oneForwardBar(progress)) << name;
        EXPECT_TRUE(test::fullWhenDone(progress)) << name;
    }
}

}  // namespace
}  // namespace brevak::ecos
