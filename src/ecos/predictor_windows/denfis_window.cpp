#include "ecos/denfis/denfis.h"
#include "ecos/predictor_windows/predictor_window.h"
#include "ecos/predictor_windows/predictor_windows.h"
#include "ui_denfisguiexe.h"

namespace brevak::ecos {
namespace {

EvolvingTexts denfisTexts() {
    EvolvingTexts texts = predictorTexts();
    texts.leaveOneOutStarted = "Leave-One-Out in Progress";
    texts.leaveOneOutFinished = "Leave-One-Out Completed";
    return texts;
}

class DenfisWindow : public PredictorWindow<DenfisModel, Ui::denfisguiexe, DenfisParameters> {
public:
    explicit DenfisWindow(Workspace& workspace)
        : PredictorWindow(workspace, denfisTexts(), "Incremental Learning: Sample ") {
        connectPredictor(ui.popupmenu1, "doc/DenfisHelp.htm");
    }

private:
    DenfisParameters readParameters() const override {
        const double dthr = numberIn(ui.edit_dthr);
        const auto mofn = static_cast<double>(wholeNumberIn(ui.edit_mofn));
        const double epochs = numberIn(ui.edit_epochs);
        return {.dthr = dthr, .epochs = epochs, .reepochs = epochs, .mofn = mofn};
    }

    void showParameters(const DenfisModel& model) override {
        ui.edit_dthr->setText(toText(model.Dthr));
        ui.edit_mofn->setText(toText(model.MofN));
        ui.edit_epochs->setText(toText(model.Epochs));
    }

    /// The typed values go into a present model as they are, without the learner's limits.
    static DenfisModel denfis_repalce(DenfisModel model, const DenfisParameters& typed, Display display) {
        model.MofN = typed.mofn.value();
        model.Epochs = model.ReEpochs = typed.epochs.value();
        model.Dthr = typed.dthr.value();
        model.DispMode = static_cast<double>(display);
        return model;
    }

    DenfisModel trainNew(const arma::mat& data, const DenfisParameters& typed, Display display) override {
        DenfisParameters parameters = typed;
        parameters.dispmode = static_cast<double>(display);
        return denfis1(data, parameters, workspace().random, progress());
    }

    DenfisModel trainFurther(const arma::mat& data, DenfisModel model, const DenfisParameters& typed,
                             Display display) override {
        model = denfis_repalce(std::move(model), typed, display);
        denfis1_retrain(data, model, workspace().random, progress());
        if (display == Display::Shown) denfis1_extractRules(model);
        return model;
    }

    Prediction trainingResult(const DenfisModel& model) const override {
        return {
            model.Oriy.t(), model.OriTeach, model.Abse.t(), model.Rmse, model.Ndei.value_or(arma::datum::nan),
            model.rn,       model.Input,    model.Rm};
    }

    Prediction test(const arma::mat& data, const DenfisModel& model) override {
        return trainingResult(denfis1s(data, model, workspace().random, progress()));
    }

    Prediction recall(const arma::mat& data, const DenfisModel& model,
                      const DenfisParameters& typed) override {
        return test(data, denfis_repalce(model, typed, Display::Shown));
    }

    double predictRow(const arma::mat& row, const DenfisModel& model) override {
        return denfisOutputs(inputsOf(row), model, workspace().random, progress())[0];
    }

    void finishIncremental(DenfisModel& model, const arma::mat& rows, const Prediction& prediction) override {
        denfis1_extractRules(model);
        model = denfis1s(rows, std::move(model), workspace().random, progress());
        model.Oriy = prediction.outputs.t();
        model.Out = prediction.outputs;
        model.Abse = prediction.errors.t();
        model.Rmse = prediction.Rmse;
        model.Ndei = prediction.Ndei;
    }

    std::vector<std::string> ruleLines(DenfisModel& model) const override {
        if (model.Ine > mostInputsForRules) return {"Too Many Variables"};
        denfis1_extractRules(model);
        return model.ExtRn;
    }
};

}  // namespace

Window& denfisguiexe(Workspace& workspace) {
    return workspace.open<DenfisWindow>();
}

}  // namespace brevak::ecos
