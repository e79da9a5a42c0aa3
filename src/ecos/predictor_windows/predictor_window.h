#pragma once

#include "ecos/predictor_windows/prediction.h"
#include "platform/files/text_lines.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"
#include "shell/frame/evolving_window.h"
#include "shell/frame/model_files.h"

namespace brevak::ecos {

/// A model with what the window adds to it. Files from elsewhere hold the bare model.
template <class Model>
struct KeptPredictor {
    struct Results {
        double nodes = 1;
        static void fields(auto& self, auto&& field) { field("nodes", self.nodes); }
    };

    Model model;
    std::optional<bool> ExtRnFlag;  ///< the rules are out of date
    std::optional<int> mode;        ///< the run that gave the model, from 1
    std::optional<Results> results;
    std::optional<TextLines> CellRules;

    static void fields(auto& self, auto&& field) {
        Model::fields(self.model, field);
        field("ExtRnFlag", self.ExtRnFlag);
        field("mode", self.mode);
        field("results", self.results);
        field("CellRules", self.CellRules, SizedBy{Model::mostRuleLines(), 1, true});
    }
};

inline EvolvingTexts predictorTexts() {
    const QString mismatch = "Variable Size Mismatch. (The trained model requires %1 variables.) If you want "
                             "to build a new model, click the \"reset\" button";
    return {mismatch.arg("more"), mismatch.arg("less"),
            "No Model. A trained model is needed to test the given dataset."};
}

/// Whether a learner shows its progress window and prints its report.
enum class Display { Silent = 0, Shown = 1 };

/// The window of a fuzzy predictor. A subclass adapts its learner and its parameter boxes, which give the
/// learner's `Parameters`.
template <class Model, class Layout, class Parameters>
class PredictorWindow : public EvolvingWindow {
protected:
    /// `stepStatus` is followed by the number of the sample being learned.
    PredictorWindow(Workspace& workspace, EvolvingTexts texts, QString stepStatus)
        : EvolvingWindow(workspace, std::move(texts)), stepStatus_(std::move(stepStatus)) {
        ui.setupUi(this);
    }

    void connectPredictor(QComboBox* samples, const std::filesystem::path& help) {
        connectControls({.datasets = {ui.availabledatasets, ui.text33, ui.text12, ui.btn_start},
                         .refresh = ui.pushbutton3,
                         .mode = ui.menu_mode,
                         .rules = ui.btn_rules,
                         .reset = ui.btn_reset,
                         .status = ui.text30,
                         .axes = ui.axes1,
                         .views = ui.popupmenu4,
                         .dataView = static_cast<int>(PredictionView::Data),
                         .labelSwitches = {ui.CHKLabelSamples, ui.CHKLabelCentres},
                         .samples = samples,
                         .readouts = {ui.text16, ui.text18, ui.text36, ui.text22, ui.text24}},
                        {AfterLoad::Always, AfterLoad::Always});
        onHelp(ui.Documentation, help);
    }

    /// As typed for a run.
    virtual Parameters readParameters() const = 0;
    virtual void showParameters(const Model& model) = 0;
    virtual Model trainNew(const arma::mat& data, const Parameters& typed, Display display) = 0;
    /// A silent training may leave the rule texts behind.
    virtual Model trainFurther(const arma::mat& data, Model model, const Parameters& typed,
                               Display display) = 0;
    virtual Prediction trainingResult(const Model& model) const = 0;
    /// Uses the model as it is stored.
    virtual Prediction test(const arma::mat& data, const Model& model) = 0;
    virtual Prediction recall(const arma::mat& data, const Model& model, const Parameters& typed) = 0;
    virtual double predictRow(const arma::mat& row, const Model& model) = 0;
    /// Completes the model of an incremental run, which predicted `rows` as `prediction` says.
    virtual void finishIncremental(Model& /*model*/, const arma::mat& /*rows*/,
                                   const Prediction& /*prediction*/) {}
    virtual std::vector<std::string> ruleLines(Model& model) const = 0;

    Layout ui;

private:
    std::optional<arma::uword> modelInputs() const override {
        return kept_ ? std::optional(kept_->model.Ine) : std::nullopt;
    }

    std::optional<Run> prepareRun(RunMode mode, const arma::mat& /*data*/) override {
        // A test takes the model as it is, so its boxes cannot refuse it.
        std::optional<Parameters> typed;
        if (mode != RunMode::Test) typed = readParameters();
        return [this, mode, typed](const arma::mat& data) { return run(mode, data, typed); };
    }

    /// `typed` is there for every mode but a test.
    arma::vec run(RunMode mode, const arma::mat& data, const std::optional<Parameters>& typed) {
        switch (mode) {
            case RunMode::Train:
                keep(kept_ ? trainFurther(data, kept_->model, typed.value(), Display::Shown)
                           : trainNew(data, typed.value(), Display::Shown),
                     mode);
                return show(trainingResult(kept_->model));
            case RunMode::Test: return show(test(data, kept_->model));
            case RunMode::LeaveOneOut: return show(leaveOneOut(data, typed.value()));
            case RunMode::Recall: return recall(data, kept_->model, typed.value()).outputs;
            case RunMode::Incremental: return show(learnIncrementally(data, typed.value()));
        }
        return {};
    }

    void keep(Model model, RunMode mode) {
        if (!model.finite()) throw Refusal("The training did not give a finite model.");
        kept_ = {.model = std::move(model), .ExtRnFlag = true, .mode = numberOf(mode)};
        kept_->results.emplace();
    }

    Prediction leaveOneOut(const arma::mat& data, const Parameters& typed) {
        if (data.n_rows < 2) throw Refusal("Leave-one-out needs at least two samples.");
        Steps steps(progress(), static_cast<double>(data.n_rows),
                    "Leave-one-out cross validation in progress. please wait.");
        arma::vec outputs(data.n_rows);
        for (arma::uword row = 0; row < data.n_rows; ++row) {
            outputs[row] = predictRow(data.row(row), trainNew(withoutRow(data, row), typed, Display::Silent));
            steps.advance(1,
                          fmt::format("Leave-one-out cross validation. Sample {}/{}", row + 1, data.n_rows));
        }
        return predictionOf(outputs, targetsOf(data));
    }

    /// Predicts each row before learning it. Without a model, one is first trained on twice as many rows as
    /// there are columns.
    Prediction learnIncrementally(const arma::mat& data, const Parameters& typed) {
        const arma::uword first = kept_ ? 1 : 2 * data.n_cols;
        if (data.n_rows <= first) {
            throw Refusal(fmt::format("Incremental learning needs at least {} samples.", first + 1));
        }
        const arma::mat later = data.tail_rows(data.n_rows - first);
        // The closing pass, such as a recall of all the rows learned, counts as one more step.
        Steps steps(progress(), static_cast<double>(later.n_rows + 1),
                    "Incremental learning in progress. Please wait...");
        Model model = kept_ ? trainFurther(data.row(0), kept_->model, typed, Display::Silent)
                            : trainNew(data.head_rows(first), typed, Display::Silent);
        arma::vec outputs(later.n_rows);
        const auto soFar = [&](arma::uword count) {
            Prediction prediction =
                predictionOf(outputs.head(count), later.tail_cols(1).eval().head_rows(count));
            prediction.errors = arma::abs(prediction.errors);
            prediction.rules = model.rn;
            prediction.firstSample = first + 1;
            return prediction;
        };
        for (arma::uword row = 0; row < later.n_rows; ++row) {
            if (row > 0) model = trainFurther(later.row(row - 1), std::move(model), typed, Display::Silent);
            outputs[row] = predictRow(later.row(row), model);
            if (stepIsDue()) showStep(soFar(row + 1), first + row);
            steps.advance();
        }

        Prediction prediction = soFar(later.n_rows);
        prediction.centres = trainingResult(model).centres;
        finishIncremental(model, later, prediction);
        steps.advance();
        keep(std::move(model), RunMode::Incremental);
        return prediction;
    }

    void showStep(const Prediction& prediction, arma::uword learned) {
        showStatus(stepStatus_ + toText(learned));
        ui.text16->setText(toText(prediction.rules));
        ui.text18->setText(toText(prediction.Rmse));
        ui.text36->setText(toText(prediction.Ndei));
        axes().draw(outputsPlot(prediction));
    }

    /// Makes `prediction` the one that is shown, fills the read-outs, and gives its outputs.
    arma::vec show(Prediction prediction) {
        const auto toFourDecimals = [](double value) { return toText(std::round(value * 10000) / 10000); };
        shown_ = std::move(prediction);
        listSamples(shown_->sampleNumbers());
        ui.text12->setText(toText(shown_->outputs.n_elem));
        ui.text16->setText(toText(shown_->rules));
        ui.text18->setText(toFourDecimals(shown_->Rmse));
        ui.text36->setText(toFourDecimals(shown_->Ndei));
        return shown_->outputs;
    }

    void showSample(int position) override {
        if (!shown_ || !ui.popupmenu4->isEnabled()) return;
        ui.text22->setText(toText(shown_->outputs(position)));
        ui.text24->setText(toText(shown_->targets(position)));
    }

    std::optional<Plot> view(int item) const override {
        if (!shown_) return std::nullopt;
        switch (static_cast<PredictionView>(item)) {
            case PredictionView::Outputs: return outputsPlot(*shown_);
            case PredictionView::Errors: return errorsPlot(*shown_);
            case PredictionView::Data:
                return dataPlot(*shown_, ui.CHKLabelSamples->isChecked(), ui.CHKLabelCentres->isChecked());
        }
        return std::nullopt;
    }

    Value modelValue() const override { return toValue(kept_); }

    std::optional<arma::vec> loadModelFile() override {
        const auto check = [](const KeptPredictor<Model>& read) { read.model.check(); };
        auto loaded = loadModel<KeptPredictor<Model>>(*this, "Load Network", "res", check);
        if (!loaded) return std::nullopt;
        kept_ = std::move(loaded);
        showParameters(kept_->model);
        return show(trainingResult(kept_->model));
    }

    std::optional<std::vector<std::string>> currentRules() const override {
        return kept_->ExtRnFlag.value_or(true) ? std::nullopt : kept_->CellRules;
    }

    void extractRules() override {
        kept_->CellRules = ruleLines(kept_->model);
        kept_->ExtRnFlag = false;
    }

    void forgetModel() override {
        kept_.reset();
        shown_.reset();
    }

    void reset_Callback() override {
        resetTo({RunMode::Train, RunMode::Test, RunMode::LeaveOneOut});
        ui.menu_mode->setCurrentIndex(0);
    }

    QString stepStatus_;
    std::optional<KeptPredictor<Model>> kept_;
    std::optional<Prediction> shown_;
};

}  // namespace brevak::ecos
