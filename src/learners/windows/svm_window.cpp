#include "learners/svm.h"
#include "learners/windows/learner_windows.h"
#include "platform/ui/plot_copy.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"
#include "shell/frame/adddata.h"
#include "shell/frame/model_window.h"
#include "shell/frame/result_views.h"
#include "ui_svmclassgui.h"

namespace brevak::learners {
namespace {

NetworkTexts svmTexts() {
    const RunFailure modelFailure{
        .text = unableToProcess.chopped(1) +
                " and the network has been trained with the correct training dataset",
        .waits = true};
    NetworkTexts texts{
        .variable = "svmnet",
        .help = "doc/svmclassgui.htm",
        .test = {.started = "Testing Network", .finished = "Testing Finished", .failure = modelFailure},
        .recall = {"Recall Started", "Generating Output", "Recall Finished", modelFailure},
        .saveOutput = actualOutputTexts,
        .exported = {"SVM Classification Network Data", "SVM"}};
    texts.train.failure = {.kind = RunFailure::OwnText, .title = "Warning Dialog"};
    return texts;
}

Plot withGrid(PlotItem item) {
    return {.x = {.grid = true}, .y = {.grid = true}, .items = {std::move(item)}};
}

class SvmWindow : public ClassificationWindow<SvmModel> {
public:
    explicit SvmWindow(Workspace& workspace) : ModelWindow(workspace, svmTexts()) {
        ui_.setupUi(this);
        connectControls();
        on(ui_.menu_kernal, &SvmWindow::menu_kernal_Callback);
        on(ui_.mSaveScores, [this] { adddata(*this, this->workspace(), scoreProfile(scores_)); });
    }

private:
    KernelChoice kernel() const { return static_cast<KernelChoice>(ui_.menu_kernal->currentIndex() + 1); }

    void menu_kernal_Callback() {
        enable({ui_.txt_parameter, ui_.edit_parameter}, kernel() != KernelChoice::Linear);
        if (kernel() == KernelChoice::Polynomial) ui_.txt_parameter->setText("Degree");
        if (kernel() == KernelChoice::Gaussian) ui_.txt_parameter->setText("Gamma");
    }

    std::optional<arma::vec> acceptData(NetworkMode mode, const arma::mat& inputs,
                                        arma::vec labels) override {
        if (mode == NetworkMode::Recall) labels.ones(inputs.n_rows);
        DataTest test = bvak_dattest(inputs, labels.t());
        // A training needs its classes from 1; a test may lack the first ones.
        if (mode == NetworkMode::Train && test.code == DataTestCode::Usable && !trainableLabels(test.labels))
            test.code = DataTestCode::LabelGap;
        if (test.code == DataTestCode::Usable) return test.labels;
        uiwait(warndlg(*this, QString::fromUtf8(dataTestText(test.code))));
        return std::nullopt;
    }

    /// The kernel parameter is read here, within the run, so that a bad one fails the training.
    SvmModel train(const arma::mat& inputs, const arma::vec& labels, const NoParameters&) override {
        const double parameter = kernel() == KernelChoice::Linear ? 0 : numberIn(ui_.edit_parameter);
        return bvak_svmchoice(inputs, labels, kernel(), parameter, workspace().random, progress());
    }

    arma::vec predict(const SvmModel& model, const arma::mat& inputs) override {
        SvmDecisions decisions = bvak_svmclass(inputs, model, progress());
        scores_ = std::move(decisions.scores);
        return decisions.labels;
    }

    void check(const SvmModel& model) const override { model.check(); }

    /// A test may lack some of the model's classes, or have more; a one-class model can still answer class 2.
    arma::uword noclass(const arma::vec& labels) const override {
        const arma::uword ofModel = arma::any(arma::vectorise(scores_) < 0)
                                        ? std::max<arma::uword>(model().noclass, 2)
                                        : model().noclass;
        return labels.is_empty() ? ofModel : std::max(ofModel, onetom(labels, 1).n_cols);
    }

    void showRecall() override {
        ClassificationResults::showRecall();
        axes().change([](Plot& plot) { plot.x.label = plot.y.label = ""; });
        showPlot("Score Profile",
                 withGrid(Bars{.heights = scoreProfile(scores_), .colours = {colours::red}}));
    }

    std::optional<Plot> view(int item) override {
        if (item == 0) return ClassificationResults::view(item);
        if (item == 2) return withGrid(Line{.y = scoreProfile(scores_), .symbol = Symbol::Point});
        Plot bars = classAccuracyBars(confusionCounts().t());
        bars.get<Bars>().width = 0.5;
        return bars;
    }

    Ui::svmclassgui ui_;
    arma::mat scores_;  ///< the decision values of the last run, which outlast a reset
};

}  // namespace

Window& svmclassgui(Workspace& workspace) {
    return workspace.open<SvmWindow>();
}

}  // namespace brevak::learners
