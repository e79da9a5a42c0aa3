#include "budget.h"
#include "networks/mlp_training.h"
#include "networks/rbf_training.h"
#include "platform/neural/classifier.h"
#include "shell/data/class_coding.h"

namespace brevak::networks {
namespace {

constexpr arma::uword inputs = 20;
constexpr arma::uword hidden = 20;
constexpr arma::uword classes = 3;
// Without precisions, every cycle is run.
constexpr TrainingOptions hundredCycles{.display = Display::Silent, .cycles = 100};

struct Problem {
    Random random{1};
    arma::mat x = random.normalMatrix(20'000, inputs);
    arma::mat t =
        onetom(winningClasses(x.head_cols(classes) + random.normalMatrix(x.n_rows, classes)), classes);
};

BUDGET(mlp_100_scg_cycles_20000x20, 800) {
    Problem problem;
    const MlpNetwork net = mlp(inputs, hidden, classes, "softmax", problem.random);
    for (auto _ : state)
        benchmark::DoNotOptimize(netoptcompile(net, hundredCycles, problem.x, problem.t, "scg"));
}

BUDGET(rbf_training_20000x20, 300) {
    Problem problem;
    const RbfNetwork net = rbf(inputs, hidden, classes, "gaussian", problem.random);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rbftrain(net, hundredCycles, problem.x, problem.t, problem.random));
    }
}

}  // namespace
}  // namespace brevak::networks
