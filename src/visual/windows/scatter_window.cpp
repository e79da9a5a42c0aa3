#include "platform/numeric/refusal.h"
#include "platform/ui/colour_controls.h"
#include "platform/ui/layout.h"
#include "shell/data/label_groups.h"
#include "shell/data/samples.h"
#include "shell/frame/module_window.h"
#include "ui_v3d1.h"
#include "visual/windows/space_plots.h"
#include "visual/windows/visual_windows.h"

namespace brevak::visual {
namespace {

class ScatterWindow : public ModuleWindow {
public:
    explicit ScatterWindow(Workspace& workspace);

private:
    SliderBox variableChooser(Slider* slider, QLineEdit* box);
    void connectAngle(Slider* slider, QLineEdit* box, double View::*angle, double limit);

    void btn_start_Callback();
    void isclassification_Callback();
    void offerVariables(arma::uword count);
    void draw();
    void restyleLabels(const std::function<void(Texts&)>& edit);
    void showClassColour();
    void showClassLegend(bool shown);
    void leaveClassMode(const QString& warning, const QString& title);

    std::unique_ptr<Ui::v3d1> ui_;
    std::array<SliderBox, 3> variables_;  ///< of x, y and z
};

ScatterWindow::ScatterWindow(Workspace& workspace)
    : ModuleWindow(workspace),
      ui_(layOut<Ui::v3d1>(*this)),
      variables_{variableChooser(ui_->xdata, ui_->edit_X), variableChooser(ui_->yydata, ui_->edit_YY),
                 variableChooser(ui_->zdata, ui_->edit_Z)} {
    addDatasetPanel({ui_->availabledatasets, ui_->txt_variables, ui_->txt_samples, ui_->btn_start,
                     [this](const Dataset& dataset) { offerVariables(dataset.matrix().n_cols); }});
    onLoad(ui_->loadfile);
    onRefresh(ui_->btn_refresh);
    onHelp(ui_->doc, "doc/v3d1.htm");
    copyOnClick(ui_->v3dpanel);
    on(ui_->btn_start, &ScatterWindow::btn_start_Callback);
    on(ui_->btn_reset, [this] { ui_->v3dpanel->clearItems(); });
    on(ui_->isclassification, &ScatterWindow::isclassification_Callback);
    on(ui_->classSlider, &ScatterWindow::showClassColour);
    on(ui_->classTxt,
       [this] { msgbox(*this, "Class Colours: The class label the shown colour represents"); });
    on(ui_->chkbox_label,
       [this] { restyleLabels([this](Texts& labels) { labels.visible = ui_->chkbox_label->isChecked(); }); });
    on(ui_->slider_labelsize, [this] {
        restyleLabels([this](Texts& labels) { labels.fontSize = ui_->slider_labelsize->number(); });
    });

    // Whatever their tags suggest, `elevation` turns the plot and `azimuth` tilts it.
    connectAngle(ui_->elevation, ui_->edit2, &View::azimuth, 180);
    connectAngle(ui_->azimuth, ui_->edit1, &View::elevation, 90);

    constexpr Range labelSizes{4, 24};
    ui_->slider_labelsize->setLimits(labelSizes.lower, labelSizes.upper);
    ui_->slider_labelsize->setNumber(Texts{}.fontSize);
    ui_->v3dpanel->draw(emptySpacePlot());
    offerVariables(0);
    showClassLegend(false);
}

SliderBox ScatterWindow::variableChooser(Slider* slider, QLineEdit* box) {
    return {*this, slider, box, [this] { draw(); }, {.clamped = false}};
}

/// A typed angle counts as it is, also between the slider's steps or beyond its ends.
void ScatterWindow::connectAngle(Slider* slider, QLineEdit* box, double View::*angle, double limit) {
    const auto turnTo = [this, slider, box, angle](double degrees) {
        constexpr double fullTurn = 360;
        slider->setNumber(std::remainder(degrees, fullTurn));
        box->setText(toText(degrees));
        ui_->v3dpanel->change([&](Plot& plot) { plot.view.value().*angle = degrees; });
    };
    slider->setLimits(-limit, limit, 1, 10);
    slider->setNumber(View{}.*angle);
    on(slider, [slider, turnTo] { turnTo(slider->number()); });
    on(box, [this, box, angle, turnTo] {
        turnTo(typedNumber(box).value_or(ui_->v3dpanel->plot().view.value().*angle));
    });
}

void ScatterWindow::btn_start_Callback() {
    try {
        offerVariables(0);  // also when there is no dataset
        offerVariables(selectedDataset().matrix().n_cols);
        ui_->v3dpanel->clearItems();
        draw();
    } catch (const std::exception&) {
        leaveClassMode(
            "Error on processing data, probably caused by data unavailability or incorrect data format.",
            "Error on processing Data");
    }
}

void ScatterWindow::isclassification_Callback() {
    if (!ui_->isclassification->isChecked()) return showClassLegend(false);
    try {
        ui_->classSlider->setNumber(1);
        showClassColour();
        showClassLegend(true);
    } catch (const std::exception&) {
        leaveClassMode("Unable to process data correctly, probably caused by data unavailability or "
                       "incorrect data format.",
                       "Unable to process data");
        btn_start_Callback();
    }
}

/// Chooses variables 1, 2 and 3, even of fewer: drawing them then fails.
void ScatterWindow::offerVariables(arma::uword count) {
    const auto highest = static_cast<double>(std::max<std::size_t>(count, variables_.size()));
    double number = 0;
    for (const SliderBox& variable : variables_) {
        variable.setLimits(1, highest, 1, 1);
        variable.setNumber(++number);
    }
}

void ScatterWindow::draw() {
    AxisVariables chosen{};
    std::ranges::transform(variables_, chosen.begin(), [](const SliderBox& variable) {
        return static_cast<arma::uword>(variable.number());
    });
    const bool byClass = ui_->isclassification->isChecked();
    Plot plot = scatterPlot(selectedDataset().matrix(), chosen, byClass);
    plot.view = ui_->v3dpanel->plot().view;
    plot.get<Texts>().visible = ui_->chkbox_label->isChecked();
    ui_->v3dpanel->draw(std::move(plot));
    if (byClass) showClassColour();
}

void ScatterWindow::restyleLabels(const std::function<void(Texts&)>& edit) {
    if (!ui_->v3dpanel->plot().empty()) ui_->v3dpanel->change([&](Plot& plot) { edit(plot.get<Texts>()); });
}

/// The slider runs over the labels that occur, in the order in which the plot colours them.
void ScatterWindow::showClassColour() {
    const std::vector<LabelGroup> classes = groupByLabel(targetsOf(selectedDataset().matrix()));
    if (classes.empty()) throw Refusal("The dataset has no samples.");
    ui_->classSlider->setLimits(1, static_cast<double>(classes.size()), 1, 1);
    const auto index = static_cast<std::size_t>(ui_->classSlider->number()) - 1;
    showColour(ui_->classColour, scatterColours(classes).at(index));
    ui_->classValue->setText(toText(classes[index].label));
}

void ScatterWindow::showClassLegend(bool shown) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui_->classSlider, ui_->classTxt, ui_->classColour, ui_->classValue})
        control->setVisible(shown);
}

void ScatterWindow::leaveClassMode(const QString& warning, const QString& title) {
    uiwait(warndlg(*this, warning, title));
    ui_->isclassification->setChecked(false);
    showClassLegend(false);
}

}  // namespace

Window& v3d1(Workspace& workspace) {
    return workspace.open<ScatterWindow>();
}

}  // namespace brevak::visual
