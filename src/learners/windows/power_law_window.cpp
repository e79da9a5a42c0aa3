#include "learners/regression.h"
#include "learners/windows/learner_windows.h"
#include "shell/frame/model_window.h"
#include "ui_logreg.h"

namespace brevak::learners {
namespace {

NetworkTexts logregTexts() {
    return {.variable = "logregnet",
            .help = "doc/logreg.htm",
            .train = {.started = "Training Network", .finished = "Network Training Finished"},
            .test = {.started = "Testing Network", .finished = "Network Testing Finished"},
            .reset = {}};
}

class LogRegWindow : public PredictionWindow<LogRegModel> {
public:
    explicit LogRegWindow(Workspace& workspace)
        : ModelWindow(workspace, logregTexts(), workspace.kept<OrEmpty<LogRegModel>>()) {
        ui_.setupUi(this);
        connectControls();
    }

private:
    LogRegModel train(const arma::mat& inputs, const arma::vec& targets, const NoParameters&) override {
        return logres1(inputs, targets, progress());
    }

    arma::vec predict(const LogRegModel& model, const arma::mat& inputs) override {
        return powerLawOutputs(model, inputs, progress());
    }

    arma::vec trainedOutputs(const LogRegModel& trained, const arma::mat&) override { return trained.Out; }

    void check(const LogRegModel& model) const override {
        const std::pair<const char*, const arma::rowvec*> ranges[] = {{"MaxInput", &model.MaxInput},
                                                                      {"MinInput", &model.MinInput},
                                                                      {"Maxi", &model.Maxi},
                                                                      {"Mini", &model.Mini}};
        for (const auto& [field, range] : ranges) {
            if (range->n_elem + 1 != model.LogB.n_elem) {
                throw Misfit(
                    fmt::format("the fields {} and LogB do not agree: {} has {} inputs, and LogB should "
                                "have one exponent for each and the factor, where it has {} rows",
                                field, field, range->n_elem, model.LogB.n_elem));
            }
        }
        if (model.Out.n_elem != model.Errs.n_elem) {
            throw Misfit(
                fmt::format("the fields Out and Errs should be of one length, where they have {} and {} rows",
                            model.Out.n_elem, model.Errs.n_elem));
        }
    }

    void modelChanged(ModelChange change) override {
        if (change == ModelChange::Trained) ui_.edit_formula->setPlainText(toText(powerLawFormula(model())));
        if (change == ModelChange::Reset) ui_.edit_formula->setPlainText("Formula :");
    }

    Ui::logreg ui_;
};

}  // namespace

Window& logreg(Workspace& workspace) {
    return workspace.open<LogRegWindow>();
}

}  // namespace brevak::learners
