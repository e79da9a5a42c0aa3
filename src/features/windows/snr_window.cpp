#include "features/windows/snr_window.h"

#include "features/windows/plots.h"
#include "platform/numeric/refusal.h"
#include "platform/ui/layout.h"
#include "shell/data/samples.h"
#include "shell/frame/adddata.h"
#include "ui_snrgui.h"

namespace brevak::features {
namespace {

using KeptRanking = std::optional<SnrRanking>;

constexpr double initialShownRanks = 10;
constexpr double mostShownRanks = 100;

}  // namespace

SnrWindow::SnrWindow(Workspace& workspace)
    : ModuleWindow(workspace),
      ui_(layOut<Ui::snrgui>(*this)),
      threshold_(*this, ui_->slider_threshold, ui_->edit_threshold, [this] { showKeptBars(); },
                 {.rounded = false}),
      shownRanks_(*this, ui_->slider_numvariables, ui_->edit_numvariables,
                  [this] { showRange(1, shownRanks_.number()); }) {
    addDatasetPanel({ui_->availabledatasets, ui_->txt_variables, ui_->txt_samples, ui_->btn_start});
    onLoad(ui_->FileLoad, {.selectionStep = AfterLoad::Always});
    onHelp(ui_->Doc, "doc/snrgui.htm");
    copyOnClick(ui_->snraxes);
    on(ui_->btn_start, &SnrWindow::btn_start_Callback);
    on(ui_->btn_save, &SnrWindow::FileSave_Callback);
    on(ui_->FileSave, &SnrWindow::FileSave_Callback);
    on(ui_->mSaveLabels, &SnrWindow::mSaveLabels_Callback);

    threshold_.setLimits(1, 1);
    shownRanks_.setLimits(2, mostShownRanks);
    shownRanks_.setNumber(initialShownRanks);
}

SnrWindow::~SnrWindow() = default;

void SnrWindow::btn_start_Callback() {
    const Dataset dataset = selectedDataset();
    ui_->txt_status->setText("Calculating SNR Value");
    drawnow();
    try {
        rank(dataset.matrix());
        ui_->txt_status->setText("SNR Calculation Finished");
    } catch (const std::exception&) {
        uiwait(
            warndlg(*this,
                    "Error on processing data. Possible causes: incorrect data format. Explaination: SNR is "
                    "intended for Classification problem, therefore the data must contain one output column "
                    "in integer. There must be over 3 input variables for SNR to be effective in this "
                    "environment. ",
                    "Error on processing Data"));
    }
}

void SnrWindow::rank(const arma::mat& data) {
    SnrRanking ranking = snr(data, data.n_cols - 1);
    if (std::isnan(ranking.snrout(0))) throw Refusal("No variable has a score.");

    ui_->snraxes->draw(rankingPlot(ranking));
    threshold_.setLimits(1, static_cast<double>(ranking.snrout.n_elem), 1, 1);
    threshold_.setNumber(1);
    threshold_.setEnabled(true);
    ui_->text25->setEnabled(true);
    showKeptBars();
    workspace().kept<KeptRanking>() = std::move(ranking);
}

void SnrWindow::showKeptBars() {
    showRange(0.5, std::round(threshold_.number()) + 0.5);
}

void SnrWindow::showRange(double from, double to) {
    ui_->snraxes->change([=](Plot& plot) { plot.x.limits = Range{from, to}; });
}

void SnrWindow::FileSave_Callback() {
    const arma::mat& ranked = lastRanking().dataout;
    adddata(*this, workspace(), arma::join_rows(ranked.head_cols(keptCount()), targetsOf(ranked)));
}

void SnrWindow::mSaveLabels_Callback() {
    adddata(*this, workspace(), arma::conv_to<arma::vec>::from(lastRanking().geneout.head(keptCount())));
}

const SnrRanking& SnrWindow::lastRanking() const {
    const KeptRanking& snrdata = workspace().kept<KeptRanking>();
    if (!snrdata) throw Refusal("No variables have been ranked. Press Start first.");
    return *snrdata;
}

}  // namespace brevak::features
