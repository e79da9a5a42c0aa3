#include "networks/rbf_training.h"
#include "networks/windows/network_models.h"
#include "networks/windows/network_windows.h"
#include "networks/windows/training_parameters.h"
#include "ui_rbfclass.h"
#include "ui_rbfreg.h"

namespace brevak::networks {
namespace {

struct KeptRbfNetworks {
    OrEmpty<ClassifierRecord<RbfNetwork>> rbfclassnet;
    OrEmpty<RbfNetwork> rbfregnet;
};

RbfNetwork trainNewRbf(ModuleWindow& window, const TrainingParameters& parameters, const arma::mat& inputs,
                       const arma::mat& targets, arma::uword outputs) {
    Random& random = window.workspace().random;
    const RbfNetwork net = rbf(inputs.n_cols, parameters.hidden, outputs, parameters.function, random);
    return rbftrain(net, parameters.options, inputs, targets, random, window.progress()).net;
}

NetworkTexts rbfclassTexts() {
    NetworkTexts texts{.variable = "rbfclassnet",
                       .help = "doc/rbfclass.htm",
                       .test = {.started = "Testing Network", .finished = "Testing Finished"},
                       .saveOutput = actualOutputTexts,
                       .exported = {"RBF Classification Network Data", "RBF"}};
    texts.train.failure = {.kind = RunFailure::OwnText, .status = "Error Occured"};
    return texts;
}

class RbfClassWindow : public NetworkClassifierWindow<RbfNetwork> {
public:
    explicit RbfClassWindow(Workspace& workspace)
        : NetworkClassifierWindow(workspace, rbfclassTexts(), workspace.kept<KeptRbfNetworks>().rbfclassnet) {
        ui_.setupUi(this);
        connectControls();
    }

private:
    TrainingParameters readParameters() const override { return trainingParameters(ui_); }

    RbfNetwork trainNetwork(const arma::mat& inputs, const arma::mat& targets, arma::uword outputs,
                            const TrainingParameters& typed) override {
        return trainNewRbf(*this, typed, inputs, targets, outputs);
    }

    arma::mat forward(const RbfNetwork& net, const arma::mat& inputs) const override {
        return rbffwd(net, inputs);
    }

    void showRecall() override {
        ClassificationResults::showRecall();
        axes().change([](Plot& plot) { plot.zoom = true; });
    }

    Ui::rbfclass ui_;
};

NetworkTexts rbfregTexts() {
    return {.variable = "rbfregnet",
            .help = "doc/rbfreg2.htm",
            .train = {.started = "Training Network",
                      .finished = "Network Training Finished",
                      .failure = {RunFailure::NotHandled}},
            .test = {.started = "Testing Network", .finished = "Test Finished"},
            .reset = {},
            .keptByReset = {"edit_ndei"},
            .exported = {"RBF Prediction Network Data", "RBF"}};
}

class RbfRegWindow : public PredictionWindow<RbfNetwork, TrainingParameters> {
public:
    explicit RbfRegWindow(Workspace& workspace)
        : ModelWindow(workspace, rbfregTexts(), workspace.kept<KeptRbfNetworks>().rbfregnet) {
        ui_.setupUi(this);
        connectControls();
    }

private:
    TrainingParameters readParameters() const override { return trainingParameters(ui_); }

    RbfNetwork train(const arma::mat& inputs, const arma::vec& targets,
                     const TrainingParameters& typed) override {
        return trainNewRbf(*this, typed, inputs, targets, 1);
    }

    arma::vec predict(const RbfNetwork& net, const arma::mat& inputs) override { return rbffwd(net, inputs); }

    void check(const RbfNetwork& net) const override { checkPredictor(net); }

    Ui::rbfreg ui_;
};

}  // namespace

Window& rbfclass(Workspace& workspace) {
    return workspace.open<RbfClassWindow>();
}

Window& rbfreg(Workspace& workspace) {
    return workspace.open<RbfRegWindow>();
}

}  // namespace brevak::networks
