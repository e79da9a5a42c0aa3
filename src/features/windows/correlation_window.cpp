#include "features/windows/correlation_window.h"

#include "features/windows/plots.h"
#include "platform/numeric/refusal.h"
#include "platform/ui/layout.h"
#include "platform/ui/plot_copy.h"
#include "shell/dialogs/about.h"
#include "shell/frame/adddata.h"
#include "ui_corrcoef2fig.h"

namespace brevak::features {
namespace {

constexpr CutOffs initialCutOffs{.corr = 0.5, .prob = 0.05};
constexpr double correlationStep = 0.01;
constexpr double probabilityStep = 0.005;

/// The box follows the slider but is free of it: it may be empty, and is checked only when it is read.
void showSliderIn(Window& window, Slider* slider, QLineEdit* box) {
    window.on(slider, [=] { box->setText(toText(slider->number())); });
}

}  // namespace

CorrelationWindow::CorrelationWindow(Workspace& workspace)
    : ModuleWindow(workspace),
      ui_(layOut<Ui::corrcoef2fig>(*this)),
      correlationCutOff_(*this, ui_->slider_corr2, ui_->edit_corr2, [this] { cutOffChanged(); },
                         {.rounded = false}),
      probabilityCutOff_(*this, ui_->slider_prob2, ui_->edit_prob2, [this] { cutOffChanged(); },
                         {.rounded = false}) {
    addDatasetPanel({ui_->availabledatasets, ui_->txt_variables, ui_->txt_samples, ui_->btn_start,
                     [this](const Dataset& dataset) {
                         ui_->edit_range1->setText("1");
                         ui_->edit_range2->setText(toText(dataset.matrix().n_cols));
                     }});
    onLoad(ui_->FileLoad);
    onRefresh(ui_->btn_refresh);
    onHelp(ui_->Doc, "doc/corrcoef2fig.htm");
    onHelp(ui_->corrcoef1help, "documentation/corrcoef1help.txt");
    on(ui_->about, [&workspace] { workspace.open<AboutWindow>(); });

    correlationCutOff_.setLimits(-1, 1, correlationStep);
    correlationCutOff_.setNumber(initialCutOffs.corr);
    probabilityCutOff_.setLimits(0, 1, probabilityStep);
    probabilityCutOff_.setNumber(initialCutOffs.prob);
    ui_->slider_corr1->setLimits(1, 1);
    ui_->slider_prob1->setLimits(1, 1);
    showSliderIn(*this, ui_->slider_corr1, ui_->edit_corr1);
    showSliderIn(*this, ui_->slider_prob1, ui_->edit_prob1);

    on(ui_->btn_start, &CorrelationWindow::btn_start_Callback);
    on(ui_->btn_switch, &CorrelationWindow::btn_switch_Callback);
    on(ui_->btn_selectcorr, &CorrelationWindow::btn_selectcorr_Callback);
    on(ui_->btn_selectprob, &CorrelationWindow::btn_selectprob_Callback);
    on(ui_->btn_save_corr, &CorrelationWindow::btn_save_corr_Callback);
    on(ui_->btn_save_prob, &CorrelationWindow::btn_save_prob_Callback);
    on(ui_->btn_plot, &CorrelationWindow::btn_plot_Callback);
    on(ui_->mSaveCorr, [this, &workspace] { adddata(*this, workspace, results().corr); });
    on(ui_->mSaveProb, [this, &workspace] { adddata(*this, workspace, results().prob); });
}

CorrelationWindow::~CorrelationWindow() = default;

void CorrelationWindow::btn_start_Callback() {
    const Dataset dataset = selectedDataset();
    const VariableRange range{numberIn(ui_->edit_range1), numberIn(ui_->edit_range2)};
    corrcoef1_.reset();
    if (range.refuse(*this, dataset.matrix())) return;
    try {
        analyse(dataset.matrix(), range);
    } catch (const std::exception& error) {
        warndlg(*this, errorText(error));
    }
}

void CorrelationWindow::analyse(const arma::mat& data, VariableRange range) {
    const arma::mat variables = range.columnsOf(data);
    listsCorrelations_ = false;
    ui_->listbox1->setLines({});
    showListing({});
    ui_->listbox3->setLines({});
    {
        const QPointer wait = msgbox(
            *this,
            "Correlation Coefficient values are being calculated. This may take a while. Please be patient ");
        const auto closeWait = qScopeGuard([&] {
            if (wait) wait->close();
        });
        ui_->txt_status->setText("Calculating Correlation Coefficient...");
        auto failed = qScopeGuard([this] { ui_->txt_status->setText("Calculation failed"); });
        corrcoef1_ = std::make_shared<CorrelationResults>(corrcoef(variables, progress()),
                                                          static_cast<arma::uword>(range.first), data.n_cols);
        failed.dismiss();
    }
    ui_->txt_status->setText("Calculation finished");
    msgbox(*this, "Correlation Coefficient calculation is now finished. ");

    const auto count = static_cast<double>(variables.n_cols);
    ui_->slider_prob1->setLimits(1, count, 1, 1);
    ui_->slider_corr1->setLimits(1, count, 1, 1);
    ui_->slider_corr1->setNumber(count);
    ui_->edit_corr1->setText(toText(count));
    enable({ui_->btn_switch, ui_->btn_plot, ui_->btn_selectcorr, ui_->btn_save_corr, ui_->btn_selectprob,
            ui_->btn_save_prob});
}

void CorrelationWindow::btn_switch_Callback() {
    const arma::mat& listed = listsCorrelations_ ? results().prob : results().corr;
    const std::shared_ptr<const arma::mat> matrix(corrcoef1_, &listed);
    listsCorrelations_ = !listsCorrelations_;
    ui_->text3->setText(listsCorrelations_ ? "Correlation Values" : "Probability Values");
    ui_->listbox1->setLines(matrix->n_rows,
                            [matrix](std::size_t row) { return toText(matrixLine(*matrix, row)); });
}

void CorrelationWindow::btn_selectcorr_Callback() {
    const CutOffs cutOffs{numberIn(ui_->edit_corr2), numberIn(ui_->edit_prob2)};
    if (ui_->edit_corr1->text().trimmed().isEmpty()) {
        showListing({.cells = selectPairs(results(), cutOffs), .ofPairs = true});
    } else {
        const arma::uword variable = wholeNumberIn(ui_->edit_corr1, 1, results().corr.n_cols);
        showListing({.cells = selectByCorrelation(results(), variable, cutOffs)});
    }
}

void CorrelationWindow::cutOffChanged() {
    if (corrcoef1_) btn_selectcorr_Callback();
}

void CorrelationWindow::showListing(CorrelationListing listing) {
    listing_ = std::move(listing);
    ui_->listbox2->setLines(listing_.cells.size(),
                            [this](std::size_t line) { return toText(listing_.line(line)); });
}

std::vector<CorrelationCell> CorrelationWindow::probabilitySelection() const {
    const arma::uword variable = wholeNumberIn(ui_->edit_prob1, 1, results().prob.n_cols);
    return selectByProbability(results(), variable, numberIn(ui_->edit_prob2));
}

void CorrelationWindow::btn_selectprob_Callback() {
    QStringList lines;
    for (const CorrelationCell& cell : probabilitySelection()) lines << toText(probabilityLine(cell));
    ui_->listbox3->setLines(lines);
    ui_->listbox3->select(0);
}

void CorrelationWindow::btn_save_corr_Callback() {
    if (listing_.cells.empty()) return warnOfEmptySelection();
    adddata(*this, workspace(), listing_.numbers());
}

void CorrelationWindow::btn_save_prob_Callback() {
    std::vector<arma::uword> columns;
    for (const CorrelationCell& cell : probabilitySelection()) {
        const arma::uword column = results().firstColumn + cell.row - 1;
        if (column != results().lastColumn) columns.push_back(column);
    }
    if (columns.empty()) return warnOfEmptySelection();
    columns.push_back(results().lastColumn);
    adddata(*this, workspace(), arma::conv_to<arma::vec>::from(columns));
}

void CorrelationWindow::btn_plot_Callback() {
    showPlotCopy("Correlation Matrix", correlationPlot(results().corr), "axes1");
}

void CorrelationWindow::warnOfEmptySelection() {
    warndlg(*this, "No value is selected. Please try again with different parameters", "Data Not Saved");
}

const CorrelationWindow::CorrelationResults& CorrelationWindow::results() const {
    if (!corrcoef1_) throw Refusal("No correlations have been calculated. Press Start first.");
    return *corrcoef1_;
}

}  // namespace brevak::features
