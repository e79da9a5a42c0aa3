#include "features/windows/class_distribution_window.h"

#include "features/windows/plots.h"
#include "platform/ui/colour_controls.h"
#include "platform/ui/layout.h"
#include "shell/data/normdata.h"
#include "shell/data/samples.h"
#include "ui_cdist2.h"

namespace brevak::features {

ClassDistributionWindow::ClassDistributionWindow(Workspace& workspace)
    : ModuleWindow(workspace),
      ui_(layOut<Ui::cdist2>(*this)),
      plots_{ui_->caxes1, ui_->caxes2, ui_->caxes3, ui_->caxes4},
      variableBoxes_{ui_->edit_var1, ui_->edit_var2, ui_->edit_var3, ui_->edit_var4},
      firstVariable_(*this, ui_->slider_cvar, ui_->edit_cvar, [this] { slider_cvar_Callback(); }) {
    addDatasetPanel({ui_->availabledatasets, ui_->txt_variables, ui_->txt_samples, ui_->btn_start,
                     [this](const Dataset& dataset) { availabledatasets_Callback(dataset); }});
    onLoad(ui_->loadfile);
    onRefresh(ui_->btn_refresh);
    onHelp(ui_->doc, "doc/cdist2.htm");
    for (Axes* axes : plots_) copyOnClick(axes);
    for (QLineEdit* box : variableBoxes_) on(box, &ClassDistributionWindow::btn_start_Callback);
    on(ui_->btn_start, &ClassDistributionWindow::btn_start_Callback);
    on(ui_->btn_reset, &ClassDistributionWindow::btn_reset_Callback);
    on(ui_->chkbox_normalise, &ClassDistributionWindow::startIfEnabled);
    on(ui_->classSlider, &ClassDistributionWindow::classSlider_Callback);
    on(ui_->classTxt,
       [this] { msgbox(*this, "Class Colours: The class label the shown colour represents"); });

    firstVariable_.setLimits(1, 1);
    ui_->classSlider->setLimits(1, 1);
}

ClassDistributionWindow::~ClassDistributionWindow() = default;

void ClassDistributionWindow::availabledatasets_Callback(const Dataset& dataset) {
    btn_reset_Callback();
    const arma::uword inputs = dataset.matrix().n_cols - 1;
    const bool scrolls = inputs > plotCount;
    firstVariable_.setLimits(1, scrolls ? static_cast<double>(inputs - plotCount + 1) : 2, 1, 1);
    firstVariable_.setEnabled(scrolls);
    if (inputs > 0 && inputs < plotCount) variableBoxes_[inputs]->clear();

    ui_->classSlider->setNumber(1);
    classSlider_Callback();
}

void ClassDistributionWindow::btn_reset_Callback() {
    for (Axes* axes : plots_) axes->clearItems();
    firstVariable_.setNumber(1);
    showVariablesFrom(1);
}

void ClassDistributionWindow::showVariablesFrom(double first) {
    for (QLineEdit* box : variableBoxes_) box->setText(toText(first++));
}

void ClassDistributionWindow::slider_cvar_Callback() {
    showVariablesFrom(firstVariable_.number());
    startIfEnabled();
}

void ClassDistributionWindow::startIfEnabled() {
    if (ui_->btn_start->isEnabled()) btn_start_Callback();
}

void ClassDistributionWindow::btn_start_Callback() {
    const Dataset dataset = selectedDataset();
    const arma::mat& data = dataset.matrix();
    if (data.n_rows < 2) {
        warndlg(*this, "Too few samples");
        return;
    }
    const arma::vec labels = targetsOf(data);
    if (!areClassLabels(labels)) {
        warndlg(*this,
                "Classification output label not found. This module only works on classification data.");
        return;
    }
    const arma::uvec columns = chosenColumns(data);
    const bool normalise = ui_->chkbox_normalise->isChecked();
    const arma::mat values = normalise ? arma::mat(normalised(data).cols(columns)) : data.cols(columns);

    std::vector<Plot> plots = distributionPlots(values, groupByLabel(labels));
    plots.resize(plotCount);
    plots.front().y.label = normalise ? "Normalised Values" : "Actual Values";
    for (arma::uword i = 0; i < plotCount; ++i) plots_[i]->draw(std::move(plots[i]));
}

/// Reading stops at the first box that holds no single number, and after as many boxes as there are inputs.
arma::uvec ClassDistributionWindow::chosenColumns(const arma::mat& data) const {
    std::vector<arma::uword> columns;
    for (const QLineEdit* box : variableBoxes_) {
        if (columns.size() + 1 == data.n_cols || !typedNumber(box)) break;
        columns.push_back(wholeNumberIn(box, 1, data.n_cols) - 1);
    }
    return columns;
}

arma::mat ClassDistributionWindow::normalised(const arma::mat& data) {
    const NormalisedData inputs = normdata(inputsOf(data));
    if (inputs.zeroRange) uiwait(msgbox(*this, toText(std::string(zeroRangeText))));
    return arma::join_rows(inputs.data, targetsOf(data));
}

void ClassDistributionWindow::classSlider_Callback() {
    const arma::vec labels = targetsOf(selectedDataset().matrix());
    const auto classes = areClassLabels(labels) ? groupByLabel(labels) : std::vector<LabelGroup>();
    const auto count = static_cast<double>(classes.size());
    ui_->classSlider->setLimits(1, count);
    const double shown = ui_->classSlider->number();

    if (classes.empty()) {
        showColour(ui_->classColour, std::nullopt);
        ui_->classValue->setText("");
        return;
    }
    const double label = classes[static_cast<std::size_t>(shown) - 1].label;
    showColour(ui_->classColour, LabelColours(labels.min(), labels.max())(label));
    ui_->classValue->setText(toText(label));
}

}  // namespace brevak::features
