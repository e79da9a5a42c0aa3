#include "networks/distances.h"
#include "networks/rbf_training.h"
#include "platform/neural/classifier.h"
#include "platform/numeric/measures.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"
#include "support/fixtures.h"

namespace brevak::networks {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::ThrowsMessage;

constexpr TrainingOptions usual{
    .display = Display::Silent, .weightPrecision = 1e-4, .errorPrecision = 1e-4, .cycles = 100};

/// Makes a permutation start with every `step`-th position.
class EvenlySpaced : public Random {
public:
    explicit EvenlySpaced(arma::uword step) : step_(step) {}
    double rand() override { return draws_++ % step_ == 0 ? 0.1 : 0.9; }

private:
    arma::uword step_;
    arma::uword draws_ = 0;
};

RbfNetwork trainTenUnits(const arma::mat& x, const arma::mat& t) {
    EvenlySpaced random(x.n_rows / 10);
    return rbftrain(rbf(x.n_cols, 10, t.n_cols, "gaussian", random), usual, x, t, random).net;
}

TEST(Rbf, IsStoredAndPackedInOrder) {
    Random random(1);
    const RbfNetwork net = rbfunpak(rbf(2, 3, 1, "gaussian", random, "neuroscale"), arma::regspace(1, 13));
    EXPECT_TRUE(near(net.c, {{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_TRUE(near(netpak(net), arma::vec{10, 11, 12, 13}));
    EXPECT_TRUE(near(netunpak(net, arma::zeros(4)).wi, {7, 8, 9}));
    EXPECT_TRUE(near(*rbfprior("tps", 1, 1, 1, 2, 3).index, {{0, 0}, {1, 0}, {0, 1}}));

    const Value stored = toValue(rbf(2, 3, 1, "tps", random));
    EXPECT_THAT(stored.as<Record>()->names, ElementsAre("type", "nin", "nhidden", "nout", "actfn", "outfn",
                                                        "nwts", "c", "wi", "w2", "b2"));
    RbfNetwork loaded = fromValue<RbfNetwork>(stored);
    EXPECT_NO_THROW(checkModel(loaded));
    loaded.actfn = BasisFunction::Gaussian;
    EXPECT_THROW(checkModel(loaded), Misfit);
    EXPECT_THAT([&] { rbf(2, 3, 1, "Gaussian", random); },
                ThrowsMessage<std::exception>("Undefined activation function."));
}

TEST(Rbf, ItsFunctionsAreTextsNoLongerThanTheirLongestNames) {
    const Wanted& net = stored::wanted<RbfNetwork>();
    for (const auto& [field, longest] : {std::pair{"actfn", 8}, std::pair{"outfn", 10}}) {
        const Wanted& text = std::ranges::find(net.fields, field, &Wanted::Field::name)->wanted;
        EXPECT_EQ(text.kind, Wanted::Kind::Text) << field;
        EXPECT_EQ(text.most, longest) << field;
    }
}

TEST(Rbf, BasisFunctionsAreDefinedOnTheCentre) {
    Random random(2);
    const auto activations = [&](const char* function, double width) {
        RbfNetwork net = rbf(1, 1, 1, function, random);
        net.c.zeros();
        net.wi.fill(width);
        return hiddenActivations(net, arma::vec{0, 2});
    };
    EXPECT_TRUE(near(activations("gaussian", 2), arma::vec{1, std::exp(-1)}));
    EXPECT_TRUE(near(activations("gaussian", 0), arma::vec{1, 0}));
    EXPECT_TRUE(near(activations("tps", 0), arma::vec{0, 4 * std::log(4)}));
    EXPECT_TRUE(near(activations("r4logr", 0), arma::vec{0, 16 * std::log(4)}));
}

TEST(RbfTraining, ReachesTheKnownFits) {
    const arma::mat series = example("mackey_glass.txt");
    const RbfNetwork predictor = trainTenUnits(inputsOf(series), targetsOf(series));
    EXPECT_TRUE(near(predictor.wi, arma::ones(1, 10) * 0.912242, 1e-6));
    EXPECT_NEAR(rmse(rbffwd(predictor, inputsOf(series)) - targetsOf(series)), 0.0283335, 1e-7);

    const arma::mat iris = example("iris.txt");
    const arma::mat classes = onetom(targetsOf(iris), 3);
    EXPECT_EQ(confmat(rbffwd(trainTenUnits(inputsOf(iris), classes), inputsOf(iris)), classes).percentCorrect,
              98);
}

TEST(RbfTraining, ScalesWidthsRegularisesAndHandsBackReusableOptions) {
    Random random(3);
    RbfNetwork net = rbf(1, 3, 1, "gaussian", random, "linear", WeightPrior{{0.5}});
    net.c = arma::vec{0, 1, 3};
    EXPECT_TRUE(near(rbfsetfw(net, 0).wi, {9, 9, 9}));
    EXPECT_TRUE(near(rbfsetfw(net, 2).wi, {4, 4, 4}));

    const arma::vec x = arma::linspace(0, 3, 8);
    const arma::vec t = arma::sin(x);
    const RbfNetwork ridge = rbftrain(net, {.keepBasis = true}, x, t, random).net;
    EXPECT_TRUE(near(ridge.c, net.c, 0));
    EXPECT_TRUE(near(hiddenActivations(ridge, x).t() * (t - rbffwd(ridge, x)), 0.5 * ridge.w2, 1e-10));
    EXPECT_FALSE(rbftrain(net, usual, x, t, random).options.keepBasis);

    EXPECT_THAT([&] { rbftrain(net, usual, x.head(2), t.head(2), random); },
                ThrowsMessage<std::exception>("More centres than data"));
    EXPECT_ANY_THROW(rbftrain(net, usual, x, t / 0, random));
    EXPECT_ANY_THROW(rbftrain(net, usual, x * 1e200, t, random));
}

TEST(RbfTraining, NeuroscaleKeepsTheDistancesBetweenSamples) {
    Random random(4);
    const arma::mat x = inputsOf(example("iris.txt")).eval().rows(arma::regspace<arma::uvec>(0, 5, 149));
    const RbfNetwork net = rbf(4, 10, 2, "tps", random, "neuroscale");
    const auto stress = [&](double cycles) {
        const TrainingOptions options{.cycles = cycles, .principalStart = true};
        Random same(5);
        const TrainedRbf trained = rbftrain(net, options, x, {}, same, Progress::none(), usual);
        const arma::mat y = rbffwd(trained.net, x);
        const double error = arma::accu(arma::square(arma::sqrt(dist2(x, x)) - arma::sqrt(dist2(y, y)))) / 2;
        EXPECT_NEAR(trained.options.finalError, error, 1e-6);
        return error;
    };
    EXPECT_LT(stress(50), 0.9 * stress(-1));
}

}  // namespace
}  // namespace brevak::networks
