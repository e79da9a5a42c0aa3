#include "learners/neighbours.h"
#include "learners/windows/learner_windows.h"
#include "platform/numeric/measures.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"
#include "shell/frame/model_window.h"
#include "ui_knnreg.h"

namespace brevak::learners {
namespace {

struct KeptNeighbours {
    OrEmpty<arma::mat> knnregnet;
};

NetworkTexts knnregTexts() {
    return {.variable = "knnregnet",
            .help = "doc/knnreg.htm",
            .test = {.started = "Testing...", .finished = "Testing Finished"},
            .recall = {.started = "Recalling..", .finished = "Recall Finished"},
            .exported = {"KNN Prediction Network Data", "KNN"}};
}

/// The model is the training matrix.
class KnnRegWindow : public PredictionWindow<arma::mat> {
public:
    explicit KnnRegWindow(Workspace& workspace)
        : ModelWindow(workspace, knnregTexts(), workspace.kept<KeptNeighbours>().knnregnet) {
        ui_.setupUi(this);
        connectControls();
    }

private:
    arma::mat train(const arma::mat& inputs, const arma::vec& targets, const NoParameters&) override {
        return arma::join_rows(inputs, targets);
    }

    arma::vec predict(const arma::mat& training, const arma::mat& inputs) override {
        return wknn0(training, withPlaceholderTarget(inputs), numberIn(ui_.edit_k), progress()).Out;
    }

    void check(const arma::mat& training) const override {
        if (training.n_cols < 2) throw Misfit("the samples should have inputs and a target");
        if (!training.is_finite()) throw Misfit("the samples are not finite");
    }

    void showResults(NetworkMode mode, const arma::vec& targets, const arma::vec& outputs) override {
        PredictionResults::showResults(mode, targets, outputs);
        if (mode == NetworkMode::Test) fmt::print("rmse = {}\n", num2str(rmse(outputs - targets)));
    }

    Ui::knnreg ui_;
};

}  // namespace

Window& knnreg(Workspace& workspace) {
    return workspace.open<KnnRegWindow>();
}

}  // namespace brevak::learners
