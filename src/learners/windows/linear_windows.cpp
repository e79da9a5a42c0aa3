#include "learners/regression.h"
#include "learners/windows/learner_windows.h"
#include "shell/data/class_coding.h"
#include "shell/frame/model_window.h"
#include "ui_mlrclass.h"
#include "ui_mlrreg.h"

namespace brevak::learners {
namespace {

using LinearClassifier = ClassifierRecord<MlrCoefficients>;

struct KeptLinearModels {
    OrEmpty<MlrCoefficients> mlrregnet;
    OrEmpty<LinearClassifier> mlrclassnet;
};

constexpr const char* noFormula = "Formula: ";
const RunFailure trainingFailure{.status = "Error", .waits = true};

RunFailure modelFailure(bool waits) {
    return {.text = unableToProcess.chopped(1) + " and the network is loaded or created",
            .status = "Error",
            .waits = waits};
}

/// `named` as a misfit names the coefficients, and `outputs` as it names their count.
void checkCoefficients(const MlrCoefficients& coefficients, std::string_view named, arma::uword outputs,
                       std::string_view outputsNamed) {
    if (coefficients.n_rows < 2)
        throw Misfit(fmt::format("{} should hold a bias and a weight per input", named));
    if (coefficients.n_cols != outputs) {
        throw Misfit(fmt::format("{} has {} column{}, and should have one for each of {}", named,
                                 coefficients.n_cols, coefficients.n_cols == 1 ? "" : "s", outputsNamed));
    }
    requireFinite(coefficients, named);
}

NetworkTexts mlrregTexts() {
    return {
        .variable = "mlrregnet",
        .help = "doc/mlrreg.htm",
        .train = {.started = "Creating formula",
                  .finished = "Formula Created and Tested",
                  .failure = trainingFailure},
        .test = {.started = "Testing..", .finished = "Test Finished", .failure = modelFailure(true)},
        .recall = {.started = "Recalling..", .finished = "Recall Finished", .failure = modelFailure(true)},
        .reset = {},
        .keptByReset = {"edit_rmse", "edit_ndei"},
        .saveOutput = actualOutputTexts};
}

class MlrRegWindow : public PredictionWindow<MlrCoefficients> {
public:
    explicit MlrRegWindow(Workspace& workspace)
        : ModelWindow(workspace, mlrregTexts(), workspace.kept<KeptLinearModels>().mlrregnet) {
        ui_.setupUi(this);
        connectControls();
        on(ui_.btn_formula, &MlrRegWindow::btn_formula_Callback);
    }

private:
    MlrCoefficients train(const arma::mat& inputs, const arma::vec& targets, const NoParameters&) override {
        return mlrfit(inputs, targets, progress());
    }
    arma::vec predict(const MlrCoefficients& model, const arma::mat& inputs) override {
        return mlrout(model, inputs);
    }
    void check(const MlrCoefficients& model) const override {
        checkCoefficients(model, "the coefficients", 1, "1 output");
    }

    arma::vec errorsOf(NetworkMode mode, const arma::vec& targets, const arma::vec& outputs) const override {
        const arma::vec errors = outputs - targets;
        return mode == NetworkMode::Test ? arma::abs(errors) : errors;
    }

    void modelChanged(ModelChange change) override {
        if (change == ModelChange::Trained) btn_formula_Callback();
        if (change == ModelChange::Reset) ui_.edit_formula->setPlainText(noFormula);
    }

    void btn_formula_Callback() { ui_.edit_formula->setPlainText(toText(mlrformula(model()))); }

    Ui::mlrreg ui_;
};

NetworkTexts mlrclassTexts() {
    return {
        .variable = "mlrclassnet",
        .help = "doc/mlrclass.htm",
        .train = {.started = "Creating formula",
                  .finished = "Formula created successfully",
                  .failure = trainingFailure},
        .test = {.started = "Testing..", .finished = "Testing Finished", .failure = modelFailure(true)},
        .recall = {.started = "Recalling", .finished = "Recalling Finished", .failure = modelFailure(false)},
        .reset = "Ready",
        .saveOutput = {
            .missing = actualOutputTexts.missing,
            .title = "Save Actual Output",
            .failed = "Saving output data failed. File may be in use or the filename may be incorrect",
            .waits = true}};
}

class MlrClassWindow : public ClassificationWindow<LinearClassifier> {
public:
    explicit MlrClassWindow(Workspace& workspace)
        : ModelWindow(workspace, mlrclassTexts(), workspace.kept<KeptLinearModels>().mlrclassnet) {
        ui_.setupUi(this);
        connectControls();
        on(ui_.btn_formula, &MlrClassWindow::btn_formula_Callback);
    }

private:
    LinearClassifier train(const arma::mat& inputs, const arma::vec& labels, const NoParameters&) override {
        const arma::uword classes = classCount(labels);
        return {classes, mlrfit(inputs, onetom(labels, classes), progress())};
    }

    arma::vec predict(const LinearClassifier& classifier, const arma::mat& inputs) override {
        return winningClasses(mlrout(*classifier.net, inputs));
    }

    void check(const LinearClassifier& classifier) const override {
        if (!classifier.net) return;
        const arma::uword classes = classifier.noclass.value_or(classifier.net->n_cols);
        checkCoefficients(*classifier.net, "the field net", classes,
                          fmt::format("noclass = {} classes", classes));
    }

    arma::uword noclass(const arma::vec&) const override { return model().net->n_cols; }

    void modelChanged(ModelChange) override {
        holdsNetwork(keptModel()) ? btn_formula_Callback() : ui_.edit_formula->setPlainText(noFormula);
    }

    void btn_formula_Callback() { ui_.edit_formula->setPlainText(toText(mlrclassformula(*model().net))); }

    Ui::mlrclass ui_;
};

}  // namespace

Window& mlrreg(Workspace& workspace) {
    return workspace.open<MlrRegWindow>();
}

Window& mlrclass(Workspace& workspace) {
    return workspace.open<MlrClassWindow>();
}

}  // namespace brevak::learners
