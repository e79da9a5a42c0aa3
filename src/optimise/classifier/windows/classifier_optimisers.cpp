#include "optimise/classifier/windows/classifier_optimisers.h"

#include "optimise/classifier/windows/tuning_window.h"
#include "optimise/evolution/windows/settings.h"
#include "platform/numeric/refusal.h"
#include "platform/ui/choosers.h"
#include "platform/ui/plot_copy.h"
#include "shell/data/samples.h"
#include "shell/data/saveascii.h"
#include "shell/frame/adddata.h"
#include "ui_es.h"
#include "ui_ga.h"

namespace brevak::optimise {
namespace {

class EsWindow : public TuningWindow {
public:
    explicit EsWindow(Workspace& workspace) : TuningWindow(workspace, Coding::Genes) {
        ui_.setupUi(this);
        bindSearch(SearchControls::ofStrategy(ui_));
        bindTuning({.singleList = ui_.availabledatasets1,
                    .trainingList = ui_.availabledatasets2,
                    .testList = ui_.availabledatasets3,
                    .singleFile = ui_.checkbox1,
                    .singleSplit = ui_.checkbox6,
                    .crossvalidate = ui_.checkbox2,
                    .ratio = ui_.edit7,
                    .crosstimes = ui_.edit8,
                    .evolve = {ui_.radiobutton6, ui_.radiobutton7, ui_.radiobutton8, ui_.radiobutton9},
                    .values = {ui_.edit31, ui_.edit32, ui_.edit33, ui_.edit34},
                    .extend = ui_.checkbox5,
                    .mask = ui_.axes3,
                    .status = ui_.text45,
                    .percentTested = ui_.text29});
        StrategyControls::of(ui_).connect(*this);
        makeExclusive(*this, {ui_.checkbox1, ui_.checkbox3});
        makeExclusive(*this, {ui_.checkbox2, ui_.checkbox6});
        onRefreshLists(ui_.pushbutton8, ui_.popupmenu3);
        onNoteText(ui_.pushbutton2, ui_.text41);
        onNoteText(ui_.pushbutton3, ui_.text42);
        onNoteText(ui_.pushbutton4, ui_.text43);
        on(
            ui_.axes1, [this] { enlarge(*ui_.axes1); }, WhileBusy::Allow);
        bindMenus();
    }

private:
    void bindMenus() {
        onLoad(ui_.loadF, {.selectLast = AfterLoad::Always});
        on(ui_.LoadN, &EsWindow::loadNetwork);
        on(ui_.SaveN, &EsWindow::saveNetwork);
        on(ui_.ClearN, &EsWindow::ClearN_Callback);
        on(ui_.SaveFeat, &EsWindow::SaveFeat_Callback);
        for (QAction* command : {ui_.LoadN, ui_.SaveN, ui_.ClearN, ui_.SaveFeat}) holdDuringSearch(command);
        onHelp(ui_.Documentation, "doc/EcfEsHelp.htm");
        onHelp(ui_.About, "doc/About.htm");
        onHelp(ui_.About1, "ecfes.htm");
        onHelp(ui_.Documentation1, "documentation/ecfes.htm");
    }

    void pushbutton1_Callback() override {
        const ESParm parm = StrategyControls::of(ui_).read(/*asexual=*/ui_.checkbox1->isChecked());
        controls().bestScore->setText("0");
        if (const auto fault = ratioFault()) {
            errordlg(*this, *fault);
            return;
        }
        TuningProblem problem = readProblem();
        clearPlots();
        if (!refuse(checkall(problem, parm))) tune(problem, std::bind_front(es2, std::ref(problem), parm));
    }

    void ClearN_Callback() {
        clearNetwork();
        ui_.checkbox5->setChecked(false);
    }

    void SaveFeat_Callback() {
        const arma::rowvec mask = requiredBest().candidate.mask.value_or(arma::ones<arma::rowvec>(1));
        const auto file = uiputfile(*this, "Save Network", ".txt");
        if (!file) return;
        if (const auto failure = failedWrite("Saving the selected features has failed.",
                                             [&] { saveascii(*file, mask, progress()); }))
            warndlg(*this, *failure);
    }

    Ui::es ui_;
};

class GaWindow : public TuningWindow {
public:
    explicit GaWindow(Workspace& workspace) : TuningWindow(workspace, Coding::Bits) {
        ui_.setupUi(this);
        bindSearch(SearchControls::ofGenetic(ui_));
        bindTuning({.singleList = ui_.availabledatasets1,
                    .trainingList = ui_.availabledatasets2,
                    .testList = ui_.availabledatasets3,
                    .singleFile = ui_.checkbox3,
                    .singleSplit = ui_.checkbox8,
                    .crossvalidate = ui_.checkbox5,
                    .ratio = ui_.edit13,
                    .crosstimes = ui_.edit16,
                    .evolve = {ui_.radiobutton1, ui_.radiobutton2, ui_.radiobutton3, ui_.radiobutton4},
                    .values = {ui_.edit19, ui_.edit20, ui_.edit21, ui_.edit22},
                    .extend = ui_.checkbox4,
                    .mask = ui_.axes3,
                    .status = ui_.text52,
                    .percentTested = ui_.text24});
        GeneticControls::of(ui_).connect(*this, /*expectedFlips=*/2, /*exactFlips=*/0.1);
        bindDataUse();
        onRefreshLists(ui_.pushbutton9, ui_.popupmenu8);
        onNoteText(ui_.pushbutton6, ui_.text44);
        onNoteText(ui_.pushbutton7, ui_.text45);
        onNoteText(ui_.pushbutton8, ui_.text46);
        on(
            ui_.axes1, [this] { showPlotCopy("Search progress", ui_.axes1->plot(), "axes2"); },
            WhileBusy::Allow);
        copyOnClick(ui_.axes3);
        bindMenus();
    }

private:
    void bindDataUse() {
        QAbstractButton* single = ui_.checkbox3;
        QAbstractButton* separate = ui_.checkbox6;
        QAbstractButton* once = ui_.checkbox8;
        QAbstractButton* repeated = ui_.checkbox5;
        interlock(*this, single, {single, once}, {separate, repeated});
        interlock(*this, once, {single, once}, {separate, repeated});
        interlock(*this, separate, {separate}, {single, once});
        interlock(*this, repeated, {repeated}, {once});
    }

    void bindMenus() {
        onLoad(ui_.Loadfile, {.selectLast = AfterLoad::Always});
        on(ui_.loadN, &GaWindow::loadNetwork);
        on(ui_.SaveN, &GaWindow::saveNetwork);
        on(ui_.CNetwork, &GaWindow::clearNetwork);
        on(ui_.FeatSave, &GaWindow::FeatSave_Callback);
        on(ui_.FeatLabelSave, &GaWindow::FeatLabelSave_Callback);
        for (QAction* command : {ui_.loadN, ui_.SaveN, ui_.CNetwork, ui_.FeatSave, ui_.FeatLabelSave})
            holdDuringSearch(command);
        onHelp(ui_.Documentation, "doc/EcfGaHelp.htm");
        onHelp(ui_.About, "doc/About.htm");
        onHelp(ui_.Documentation1, "doc/ecfga.txt");
    }

    void pushbutton1_Callback() override {
        const GAParm parm = GeneticControls::of(ui_).read();
        controls().bestScore->setText("0");
        if (const auto fault = ratioFault()) return uiwait(msgbox(*this, *fault));
        TuningProblem problem = readProblem();
        ui_.text50->setText(toText(problem.data().classes()));
        if (refuse(checkall(problem, parm))) return;
        clearPlots();
        const bool rounded = parm.replacement == Replacement::SteadyState && ui_.checkbox5->isChecked();
        tune(problem, std::bind_front(ga2, std::ref(problem), parm), rounded);
    }

    void FeatSave_Callback() {
        const arma::rowvec mask = selectedFeatures();
        const arma::uvec kept = arma::find(mask);
        for (const Dataset& dataset : selectedDatasets()) {
            const arma::mat inputs = inputsOf(dataset.matrix());
            if (arma::any(kept >= inputs.n_cols)) {
                throw Refusal(dataset.name + " lacks some of the selected features.");
            }
            adddata(*this, workspace(), arma::join_rows(inputs.cols(kept), targetsOf(dataset.matrix())));
        }
    }

    void FeatLabelSave_Callback() {
        adddata(*this, workspace(), arma::conv_to<arma::vec>::from(arma::find(selectedFeatures()) + 1));
    }

    /// The feature mask of the last search; throws a message if there is none.
    const arma::rowvec& selectedFeatures() const {
        const std::optional<arma::rowvec>& mask = requiredBest().candidate.mask;
        if (!mask) throw Refusal("The last search did not select features.");
        return *mask;
    }

    Ui::ga ui_;
};

}  // namespace

Window& es(Workspace& workspace) {
    return workspace.open<EsWindow>();
}

Window& ga(Workspace& workspace) {
    return workspace.open<GaWindow>();
}

}  // namespace brevak::optimise
