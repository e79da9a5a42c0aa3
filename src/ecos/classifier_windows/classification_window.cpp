#include "ecos/classifier_windows/classification_window.h"

#include "ecos/classifier_windows/kept_classifier.h"
#include "ecos/classifiers/preparation.h"
#include "ecos/classifiers/rules.h"
#include "platform/numeric/measures.h"
#include "platform/text/numbers.h"
#include "platform/ui/launcher.h"
#include "shell/frame/evolving_window.h"
#include "shell/frame/model_files.h"
#include "ui_classcombo.h"

namespace brevak::ecos {
namespace {

constexpr std::initializer_list<RunMode> allModes{RunMode::Train, RunMode::Test, RunMode::LeaveOneOut,
                                                  RunMode::Recall, RunMode::Incremental};

TextLines paddedBlock(const std::vector<std::string>& lines) {
    TextLines block = lines;
    std::erase(block, "");
    std::size_t width = 0;
    for (const std::string& line : block) width = std::max(width, line.size());
    for (std::string& line : block) line.resize(width, ' ');
    return block;
}

class ClassificationWindow : public EvolvingWindow {
public:
    explicit ClassificationWindow(Workspace& workspace)
        : EvolvingWindow(workspace, {"Too Few Variables", "Too Many Variables", "No Network to Test"}) {
        ui_.setupUi(this);
        connectControls({.datasets = {ui_.availabledatasets, ui_.text33, ui_.text12, ui_.BTNstart},
                         .refresh = ui_.BTNrefresh,
                         .mode = ui_.popupmenu3,
                         .rules = ui_.BTNrules,
                         .reset = ui_.pushbutton4,
                         .status = ui_.text30,
                         .axes = ui_.axes1,
                         .views = ui_.popupmenu4,
                         .dataView = static_cast<int>(ClassView::Data),
                         .labelSwitches = {ui_.CHKviewdata, ui_.CHKcentresview},
                         .samples = ui_.popupmenu1,
                         .readouts = {ui_.text27, ui_.text16, ui_.text18, ui_.text22, ui_.text24}},
                        {.selectLast = AfterLoad::Always, .selectionStep = AfterLoad::Never});
        on(ui_.New, [this] {
            clearModel({RunMode::Train, RunMode::Test, RunMode::LeaveOneOut, RunMode::Incremental});
        });
        on(
            ui_.Documentation, [this] { openPage(isEcf() ? "doc/EcfHelp.htm" : "doc/EcmcHelp.htm"); },
            WhileBusy::Allow);
    }

    /// Each type keeps its model, its results and its parameters while the window shows the other.
    void opening(ClassifierType type) {
        if (type != type_) {
            sideOf(type_) = Side{.shown = shown(),
                                 .parameters = {ui_.edit2->text(), ui_.edit3->text(), ui_.edit5->text()},
                                 .result = std::exchange(result_, std::nullopt),
                                 .errors = std::exchange(errors_, {})};
            type_ = type;
            if (std::optional<Side> side = std::exchange(sideOf(type), std::nullopt)) {
                showAgain(side->shown);
                ui_.edit2->setText(side->parameters[0]);
                ui_.edit3->setText(side->parameters[1]);
                ui_.edit5->setText(side->parameters[2]);
                result_ = std::move(side->result);
                errors_ = std::move(side->errors);
            } else {
                resetTo(allModes);
                ui_.edit2->setText(toText(isEcf() ? EcfNetwork().MaxField : EcmcNetwork().MaxField));
            }
        }
        setWindowTitle(isEcf() ? "Brevak - ECF" : "Brevak - ECMC");
        for (QWidget* control : std::initializer_list<QWidget*>{ui_.edit4, ui_.edit6, ui_.text4, ui_.text6})
            control->setVisible(isEcf());
        selectionStep();
        ui_.popupmenu4->setCurrentIndex(0);
        if (result_) drawView();
    }

private:
    bool isEcf() const { return type_ == ClassifierType::Ecf; }

    std::optional<arma::uword> modelInputs() const override {
        if (isEcf()) return ecf_ ? std::optional(ecf_->network.Ine) : std::nullopt;
        return ecmc_ ? std::optional(ecmc_->network.Ine) : std::nullopt;
    }

    std::optional<Run> prepareRun(RunMode mode, const arma::mat& data) override {
        if (mode == RunMode::Incremental && !(isEcf() && ecf_)) {
            warndlg(*this, isEcf()
                               ? "Incremental learning requires a trained model with samples from all classes"
                               : "ECMC always trains a new network, so it cannot learn incrementally.");
            return std::nullopt;
        }
        if (classcheck(data)) {
            uiwait(errordlg(*this, "Data is not classification data - last column must only be integers"));
            return std::nullopt;
        }
        // A test takes the network as it is, so its boxes cannot refuse it.
        std::optional<EcfParameters> typed;
        if (mode != RunMode::Test) typed = typedParameters();
        return [this, mode, typed](const arma::mat& data) { return run(mode, data, typed); };
    }

    /// ECMC takes those that it knows.
    EcfParameters typedParameters() const {
        EcfParameters typed{.maxfield = numberIn(ui_.edit2),
                            .minfield = numberIn(ui_.edit3),
                            .mofn = numberIn(ui_.edit5),
                            .dispmode = 0};
        if (isEcf()) {
            typed.mf = wholeNumberIn(ui_.edit4);
            typed.epochs = numberIn(ui_.edit6);
        }
        return typed;
    }

    /// `typed` is there for every mode but a test.
    arma::vec run(RunMode mode, const arma::mat& data, const std::optional<EcfParameters>& typed) {
        ClassResult result = isEcf() ? runEcf(mode, data, typed) : runEcmc(mode, data, typed);
        if (mode == RunMode::Recall) return result.predicted;
        ecosc_vis(std::move(result));
        return result_->predicted;
    }

    ClassResult runEcf(RunMode mode, const arma::mat& data, const std::optional<EcfParameters>& typed) {
        switch (mode) {
            case RunMode::Train:
                return keep(ecf_,
                            ecf_ ? ecf41(data, ecosc_replace(typed.value()), {}, progress())
                                 : ecf41(data, typed.value(), progress()),
                            mode, data);
            case RunMode::Test: return resultOf(ecf41s(data, ecf_->network, progress()));
            case RunMode::LeaveOneOut: return resultOf(ecoscloo(data, typed.value(), progress()), data);
            case RunMode::Recall: return resultOf(ecf41s(data, ecosc_replace(typed.value()), progress()));
            case RunMode::Incremental: return runIncrementally(data, typed.value());
        }
        return {};
    }

    ClassResult runEcmc(RunMode mode, const arma::mat& data, const std::optional<EcfParameters>& typed) {
        if (mode != RunMode::Train && mode != RunMode::LeaveOneOut)
            return resultOf(ecmc2s(data, ecmc_->network, progress()), ecmc_->network);
        const EcfParameters& ecf = typed.value();
        const EcmcParameters parameters{
            .maxfield = ecf.maxfield, .minfield = ecf.minfield, .mofn = ecf.mofn, .dispmode = 0};
        if (mode == RunMode::Train) return keep(ecmc_, ecmc2(data, parameters, progress()), mode, data);
        return resultOf(ecoscloo(data, parameters, progress()), data);
    }

    /// A copy of the ECF with the typed fields, as they are typed.
    EcfNetwork ecosc_replace(const EcfParameters& typed) const {
        EcfNetwork network = ecf_->network;
        network.MaxField = typed.maxfield.value();
        network.MinField = typed.minfield.value();
        network.MofN = typed.mofn.value();
        return network;
    }

    ClassResult runIncrementally(const arma::mat& data, const EcfParameters& typed) {
        const arma::vec classes = classNumbers(data, ecf_->network.MinOutput);
        const auto onStep = [&](const EcfNetwork& network, const std::vector<double>& predicted) {
            if (stepIsDue()) showStep(network, classes.subvec(1, predicted.size()), arma::vec(predicted));
        };
        ClassResult result = keep(ecf_, learnIncrementally(data, ecosc_replace(typed), onStep, progress()),
                                  RunMode::Incremental, data);
        const arma::vec errors = arma::abs(result.predicted - result.desired);
        ecf_->Oriy = result.predicted;
        ecf_->Abse = errors;
        ecf_->Rmse = arma::norm(errors) / std::sqrt(data.n_rows);
        ecf_->Ndei = *ecf_->Rmse / standardDeviation(result.desired);
        return result;
    }

    void showStep(const EcfNetwork& network, const arma::vec& desired, const arma::vec& predicted) {
        const arma::uword correct = arma::accu(desired == predicted);
        showStatus("Incremental Learning: Sample " + toText(predicted.n_elem));
        ui_.text16->setText(toText(network.rn));
        ui_.text18->setText(toText(fmt::format(
            "{} ({:6.2f}%)", correct, percentCorrect(predicted.n_elem, predicted.n_elem - correct))));
        axes().draw({.x = {.label = "Sample"},
                     .y = {.label = "Desird/Actual Output"},
                     .items = {Line{.y = desired, .colour = colours::blue, .name = "Desired"},
                               Line{.y = predicted,
                                    .colour = colours::green,
                                    .style = LineStyle::Dashed,
                                    .name = "Actual"}}});
    }

    template <class Network>
    ClassResult keep(std::optional<KeptClassifier<Network>>& kept, Network network, RunMode mode,
                     const arma::mat& data) {
        ClassResult result = resultOf(network);
        kept = {.network = std::move(network),
                .ExtRnFlag = true,
                .mode = numberOf(mode),
                .results = result.summary(),
                .classdata = data};
        return result;
    }

    /// Makes `result` the one that is shown, and fills the read-outs.
    void ecosc_vis(ClassResult result) {
        result_ = std::move(result);
        errors_ = errorRows(result_->desired, result_->predicted);
        const arma::uword samples = result_->predicted.n_elem;
        listSamples(errors_.is_empty() ? arma::vec() : errors_.col(0));
        ui_.text12->setText(toText(samples));
        ui_.text16->setText(toText(arma::accu(result_->summary().nodes)));
        ui_.text18->setText(toText(fmt::format("{}  ({}%)", samples - errors_.n_rows,
                                               int2str(percentCorrect(samples, errors_.n_rows)))));
        ui_.text27->setText(toText(result_->classes.size()));
    }

    void showSample(int position) override {
        const bool listed = ui_.popupmenu1->currentText() != " ";
        ui_.text22->setText(listed ? toText(errors_(position, 2)) : " ");
        ui_.text24->setText(listed ? toText(errors_(position, 1)) : " ");
    }

    std::optional<Plot> view(int item) const override {
        if (!result_) return std::nullopt;
        return classView(*result_, static_cast<ClassView>(item),
                         {ui_.CHKviewdata->isChecked(), ui_.CHKcentresview->isChecked()});
    }

    Value modelValue() const override { return isEcf() ? toValue(ecf_) : toValue(ecmc_); }

    std::optional<arma::vec> loadModelFile() override {
        if (!(isEcf() ? loadInto(ecf_) : loadInto(ecmc_))) return std::nullopt;
        if (isEcf()) {
            ui_.edit4->setText(toText(ecf_->network.MF));
            ui_.edit6->setText(toText(ecf_->network.Epochs));
        }
        return result_->predicted;
    }

    template <class Kept>
    bool loadInto(std::optional<Kept>& kept) {
        std::optional<Kept> loaded =
            loadModel<Kept>(*this, "Load Network", "res", [](const Kept& read) { read.network.check(); });
        if (!loaded) return false;
        kept = std::move(loaded);
        kept->mode = numberOf(RunMode::Train);
        const auto& network = kept->network;
        ui_.edit2->setText(toText(network.MaxField));
        ui_.edit3->setText(toText(network.MinField));
        ui_.edit5->setText(toText(network.MofN));
        ui_.text33->setText(toText(network.Ine));
        ecosc_vis(resultOf(network));
        return true;
    }

    std::optional<std::vector<std::string>> currentRules() const override {
        const auto of = [](const auto& kept) {
            return kept.ExtRnFlag.value_or(true) ? std::nullopt : kept.ExtRn;
        };
        return isEcf() ? of(*ecf_) : of(*ecmc_);
    }

    void extractRules() override {
        isEcf() ? keepRules(*ecf_, ecf4_extractRules) : keepRules(*ecmc_, ecmc2_extractRules);
    }

    static void keepRules(auto& kept, auto extract) {
        kept.ExtRnFlag = false;
        if (kept.network.Ine > mostInputsForRules) {
            kept.ExtRn = std::vector<std::string>{"Too Many Variables"};
            return;
        }
        kept.CellRules = kept.ExtRn = extract(kept.network);
        kept.AllRules = paddedBlock(*kept.ExtRn);
        kept.WThr = ruleThreshold;
        kept.High = 1;
    }

    void forgetModel() override {
        isEcf() ? ecf_.reset() : ecmc_.reset();
        result_.reset();
    }

    void reset_Callback() override { resetTo(allModes); }

    /// What the window keeps of the type that it does not show.
    struct Side {
        Shown shown;
        std::array<QString, 3> parameters;  ///< as typed in the boxes that both types have
        std::optional<ClassResult> result;
        arma::mat errors;
    };
    std::optional<Side>& sideOf(ClassifierType type) { return sides_.at(static_cast<std::size_t>(type)); }

    Ui::classcombo ui_;
    ClassifierType type_ = ClassifierType::Ecf;
    std::optional<KeptClassifier<EcfNetwork>> ecf_;  ///< each type's own model
    std::optional<KeptClassifier<EcmcNetwork>> ecmc_;
    std::optional<ClassResult> result_;  ///< of type_
    arma::mat errors_;                   ///< of result_, as the sample list offers them
    std::array<std::optional<Side>, 2> sides_;
};

}  // namespace

Window& classcombo(Workspace& workspace, ClassifierType type) {
    return workspace.open<ClassificationWindow>(type);
}

}  // namespace brevak::ecos
