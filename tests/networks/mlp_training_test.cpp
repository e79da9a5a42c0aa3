#include "networks/mlp_training.h"

#include "networks/line_search.h"
#include "networks/minimisers.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"
#include "support/fixtures.h"

namespace brevak::networks {
namespace {

using namespace test;
using testing::ElementsAre;

/// The k-th normal draw is sin(k).
class Sines : public Random {
public:
    double randn() override { return std::sin(++draws_); }

private:
    int draws_ = 0;
};

class Level : public Objective {
public:
    double neterrcompile(const arma::vec&) override { return 7; }
    arma::vec netgradcompile(const arma::vec& w) override { return arma::zeros(w.n_elem); }
};

constexpr TrainingOptions tenCycles{.weightPrecision = 1e-4, .errorPrecision = 1e-4, .cycles = 10};

TEST(LineSearch, BracketsAndFindsTheMinimumWithTheExpectedEffort) {
    constexpr double phi = 1.6180339887499;
    const struct {
        LineFunction f;
        Bracket bracket;
        double length, tolerance;
        int evaluations;
    } cases[] = {
        {[](double x) { return (x - 0.3) * (x - 0.3); }, {0, 1 / phi / phi, 1 / phi, 3}, 0.3, 1e-7, 10},
        {[](double) { return 1.0; }, {0, 1, 1 + phi, 2}, 2.59, 0.01, 12},
        {[](double x) { return (x - 7) * (x - 7); }, {1 + phi, 7, 7 + phi * (6 - phi), 4}, 7, 1e-7, 9},
    };
    for (const auto& [f, expected, length, tolerance, evaluations] : cases) {
        const Bracket found = minbrackcompile(f, 0, 1, f(0));
        EXPECT_TRUE(
            near({found.low, found.middle, found.high}, {expected.low, expected.middle, expected.high}));
        EXPECT_EQ(found.evaluations, expected.evaluations);
        const LineMinimum minimum = linemincompile(f, f(0), {.weightPrecision = 0.01});
        EXPECT_NEAR(minimum.length, length, tolerance);
        EXPECT_EQ(minimum.evaluations, evaluations);
    }
}

TEST(Minimisers, StopAtOnceOnLevelGroundAndAddToTheCountsPassedIn) {
    Level level;
    const Minimum scg = scgcompile(level, {1, 2}, tenCycles, Progress::none());
    EXPECT_THAT(scg.flog, ElementsAre(7));
    EXPECT_EQ(scg.options.errorEvaluations, 1);

    const Minimum newton = quasinewcompile(level, {1, 2}, scg.options, Progress::none());
    EXPECT_TRUE(near(newton.x, arma::vec{1, 2}));
    EXPECT_THAT(newton.flog, ElementsAre(7));
    EXPECT_EQ(newton.options.errorEvaluations, 1 + 14);
    EXPECT_EQ(newton.options.gradientEvaluations, 1 + 1);
}

TEST(MlpTraining, ReachesTheKnownErrorsWithTheKnownEffort) {
    const struct {
        const char *data, *output, *alg;
        double start, end;
        int errors, gradients;
    } cases[] = {
        {"iris.txt", "softmax", "scg", 178.610, 122.528, 11, 17},
        {"iris.txt", "softmax", "quasinew", 178.610, 74.3183, 118, 11},
        {"mackey_glass.txt", "linear", "scg", 405.928, 4.47984, 11, 21},
        {"mackey_glass.txt", "linear", "quasinew", 405.928, 5.95684, 129, 11},
    };
    for (const auto& [name, output, alg, start, end, errors, gradients] : cases) {
        SCOPED_TRACE(fmt::format("{} by {}", name, alg));
        const arma::mat data = example(name);
        const arma::mat x = inputsOf(data);
        const arma::mat t = output == std::string("softmax") ? onetom(targetsOf(data), 3) : targetsOf(data);
        Sines sines;
        const MlpNetwork net = mlp(x.n_cols, 5, t.n_cols, output, sines);
        EXPECT_NEAR(mlperr(net, x, t), start, 5e-6 * start);

        const auto [trained, options, errorlog] = netoptcompile(net, tenCycles, x, t, alg);
        const bool scg = alg == std::string("scg");
        ASSERT_EQ(errorlog.size(), scg ? 10 : 11);
        EXPECT_NEAR(errorlog.back(), end, 5e-6 * end);
        EXPECT_EQ(mlperr(trained, x, t), errorlog.back());
        EXPECT_EQ(options.finalError, errorlog[9]);
        EXPECT_EQ(options.errorEvaluations, errors);
        EXPECT_EQ(options.gradientEvaluations, gradients);
    }
}

TEST(MlpTraining, ChangesOnlyMarkedWeightsAndStopsWhenTheyHaveConverged) {
    Random random(1);
    const arma::mat x = random.normalMatrix(30, 2);
    const arma::mat t = x * arma::vec{1, -1};
    MlpNetwork net = mlp(2, 3, 1, "linear", random);
    net.mask = arma::join_cols(arma::zeros(9), arma::ones(4));
    for (const char* alg : {"scg", "quasinew"}) {
        const TrainedMlp trained =
            netoptcompile(net, {.weightPrecision = 1e-6, .errorPrecision = 1e-6}, x, t, alg);
        EXPECT_TRUE(near(trained.net.w1, net.w1, 0));
        EXPECT_LT(arma::norm(mlpgrad(trained.net, x, t)), 1e-4);
        EXPECT_LT(trained.errorlog.size(), 100);
    }
    EXPECT_TRUE(near(netoptcompile(net, {}, x, t, "SCG").net.w2, net.w2, 0));
}

TEST(MlpTraining, FailsOnDataThatAreNotFiniteOrOverflow) {
    Random random(2);
    const MlpNetwork net = mlp(1, 2, 1, "linear", random);
    const arma::vec sound{1, 2};
    for (const char* alg : {"scg", "quasinew"}) {
        EXPECT_ANY_THROW(netoptcompile(net, tenCycles, arma::vec{1, arma::datum::inf}, sound, alg));
        EXPECT_ANY_THROW(netoptcompile(net, tenCycles, sound, arma::vec{1, arma::datum::nan}, alg));
        EXPECT_ANY_THROW(netoptcompile(net, tenCycles, sound, arma::vec{1e200, -1e200}, alg));
    }
}

}  // namespace
}  // namespace brevak::networks
