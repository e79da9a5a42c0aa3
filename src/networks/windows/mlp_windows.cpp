#include <iostream>

#include "networks/mlp_training.h"
#include "networks/windows/network_models.h"
#include "networks/windows/network_windows.h"
#include "networks/windows/training_parameters.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/refusal.h"
#include "shell/frame/perceptron_classifier.h"
#include "ui_mlpclass.h"
#include "ui_mlpreg.h"

namespace brevak::networks {
namespace {

constexpr int trainingErrorItem = 2;  // of menu_visualise

TrainedMlp trainNewMlp(ModuleWindow& window, const TrainingParameters& parameters, const arma::mat& inputs,
                       const arma::mat& targets, arma::uword outputs) {
    const MlpNetwork net =
        mlp(inputs.n_cols, parameters.hidden, outputs, parameters.function, window.workspace().random);
    return netoptcompile(net, parameters.options, inputs, targets, parameters.algorithm, window.progress());
}

NetworkTexts mlpclassTexts() {
    NetworkTexts texts{
        .variable = PerceptronClassifier::variable,
        .help = "doc/mlpclass.htm",
        .saveOutput = actualOutputTexts,
        .exported = {
            "MLP Network Data", "MLP",
            "MLP network has not been trained. Please train the network first before exporting it."}};
    texts.train.failure.kind = texts.test.failure.kind = RunFailure::NotHandled;
    return texts;
}

class MlpClassWindow : public NetworkClassifierWindow<MlpNetwork> {
public:
    explicit MlpClassWindow(Workspace& workspace)
        : NetworkClassifierWindow(workspace, mlpclassTexts(),
                                  workspace.kept<PerceptronClassifier>().mlpclassnet) {
        ui_.setupUi(this);
        connectControls();
        workspace.kept<PerceptronClassifier>().window = this;
    }

private:
    TrainingParameters readParameters() const override { return trainingParameters(ui_); }

    MlpNetwork trainNetwork(const arma::mat& inputs, const arma::mat& targets, arma::uword outputs,
                            const TrainingParameters& typed) override {
        TrainedMlp trained = trainNewMlp(*this, typed, inputs, targets, outputs);
        errorlog_ = std::move(trained.errorlog);
        return trained.net;
    }

    arma::mat forward(const MlpNetwork& net, const arma::mat& inputs) const override {
        return mlpfwd(net, inputs);
    }

    std::optional<Plot> view(int item) override {
        if (item != trainingErrorItem) return ClassificationResults::view(item);
        return trainingErrorView(errorlog_).value_or(Plot{});
    }

    Value exportedValue() const override { return keptModel() ? toValue(keptModel()->net) : Value{}; }

    Ui::mlpclass ui_;
    std::vector<double> errorlog_;
};

struct KeptMlpPredictor {
    OrEmpty<MlpNetwork> mlpregnet;
};

NetworkTexts mlpregTexts() {
    return {.variable = "mlpregnet",
            .help = "doc/mlpreg.htm",
            .recall = {.started = "Recalling..", .finished = "Recall Finished"},
            .exported = {"MLP Network Data", "MLP",
                         "MLP network is empty. Please train the network first before exporting it."}};
}

class MlpRegWindow : public PredictionWindow<MlpNetwork, TrainingParameters> {
public:
    explicit MlpRegWindow(Workspace& workspace)
        : ModelWindow(workspace, mlpregTexts(), workspace.kept<KeptMlpPredictor>().mlpregnet) {
        ui_.setupUi(this);
        connectControls();
    }

private:
    TrainingParameters readParameters() const override { return trainingParameters(ui_); }

    /// Starts again from new weights when a network answers nearly the same to every sample.
    MlpNetwork train(const arma::mat& inputs, const arma::vec& targets,
                     const TrainingParameters& typed) override {
        constexpr int mostAttempts = 10;
        const double leastSpread = standardDeviation(targets) / 100;
        for (int attempt = 0; attempt < mostAttempts; ++attempt) {
            TrainedMlp trained = trainNewMlp(*this, typed, inputs, targets, 1);
            const arma::vec outputs = predict(trained.net, inputs);
            if (standardDeviation(outputs) >= leastSpread) {
                errorlog_ = std::move(trained.errorlog);
                return trained.net;
            }
            outputs.print(std::cout, "res =");
        }
        throw Refusal("The network gives every sample nearly the same output.");
    }

    arma::vec predict(const MlpNetwork& net, const arma::mat& inputs) override { return mlpfwd(net, inputs); }

    void check(const MlpNetwork& net) const override { checkPredictor(net); }

    std::optional<Plot> view(int item) override {
        return item == trainingErrorItem ? trainingErrorView(errorlog_) : PredictionResults::view(item);
    }

    Ui::mlpreg ui_;
    std::vector<double> errorlog_;
};

}  // namespace

Window& mlpclass(Workspace& workspace) {
    return workspace.open<MlpClassWindow>();
}

Window& mlpreg(Workspace& workspace) {
    return workspace.open<MlpRegWindow>();
}

}  // namespace brevak::networks
