#include <QComboBox>

#include "platform/ui/cut_text.h"
#include "platform/ui/layout.h"
#include "platform/ui/plot_copy.h"
#include "shell/frame/loaddata.h"
#include "shell/frame/module_window.h"
#include "ui_v2d2.h"
#include "visual/windows/plotting_panel.h"
#include "visual/windows/visual_windows.h"

namespace brevak::visual {
namespace {

enum class Function { SinglePlotting, MultiPlotting };

/// Shows one of two panels at a time. Only the plotted dataset outlives a panel.
class PlottingWindow : public ModuleWindow {
public:
    explicit PlottingWindow(Workspace& workspace);

private:
    void v2d2_resetwindow(Function function);
    void v2d2_openfile();
    void v2d2_availabledatasets();
    void v2d2_start();
    void buildPanel();
    void plotData();
    void describe(const std::string& name, const arma::mat& values) const;
    /// The label of the panel's dataset `name`, such as "Samples".
    QLabel* shownValue(const QString& name) const;
    QAbstractButton* startButton() const { return tagged<QAbstractButton>(*panel_, "btn_start"); }

    std::unique_ptr<Ui::v2d2> ui_;
    Function function_ = Function::SinglePlotting;
    PlottingPanel* panel_ = nullptr;
    std::optional<DatasetSelector> datasets_;  ///< the panel's list
    std::optional<V2d2Data> data_;
};

PlottingWindow::PlottingWindow(Workspace& workspace) : ModuleWindow(workspace), ui_(layOut<Ui::v2d2>(*this)) {
    setObjectName("Brevak-V2d2");
    on(ui_->OpenFile, &PlottingWindow::v2d2_openfile);
    on(ui_->SinglePlotting, [this] { v2d2_resetwindow(Function::SinglePlotting); });
    on(ui_->MultiPlotting, [this] { v2d2_resetwindow(Function::MultiPlotting); });
    onHelp(ui_->Doc, "doc/v2d2.htm");
    buildPanel();
}

void PlottingWindow::v2d2_resetwindow(Function function) {
    if (std::exchange(function_, function) == function) return;
    buildPanel();
    if (data_) plotData();
}

void PlottingWindow::buildPanel() {
    datasets_.reset();
    delete centralWidget();
    panel_ = function_ == Function::SinglePlotting ? singlePlottingPanel(*this) : multiPlottingPanel(*this);
    setCentralWidget(panel_);
    panel_->show();

    auto* list = tagged<QComboBox>(*panel_, "availabledatasets");
    tipWhenCut(*shownValue("DataName"));
    datasets_.emplace(workspace(), list);
    on(list, &PlottingWindow::v2d2_availabledatasets);
    on(startButton(), &PlottingWindow::v2d2_start);
    for (Axes* axes : panel_->findChildren<Axes*>())
        connect(axes, &Axes::pressedInside, this, [this, axes] { guard([axes] { enlarge(*axes); }); });

    v2d2_availabledatasets();
    if (function_ == Function::MultiPlotting) startButton()->setEnabled(true);
}

void PlottingWindow::v2d2_openfile() {
    if (!loaddata(*this, workspace())) return;
    datasets_->selectLast();
    startButton()->setEnabled(true);
}

void PlottingWindow::v2d2_availabledatasets() {
    const std::optional<Dataset> dataset = datasets_->selected();
    startButton()->setEnabled(dataset.has_value());
    if (dataset) describe(dataset->name, dataset->matrix());
}

void PlottingWindow::v2d2_start() {
    const std::optional<Dataset> dataset = datasets_->selected();
    std::optional<V2d2Data> taken = dataset ? v2d2_selectdata(*dataset) : std::nullopt;
    if (!taken) return;
    data_ = std::move(taken);
    plotData();
}

void PlottingWindow::plotData() {
    describe(data_->FileName, data_->Data0);
    panel_->plot(*data_);
}

void PlottingWindow::describe(const std::string& name, const arma::mat& values) const {
    shownValue("DataName")->setText(toText(name));
    shownValue("Samples")->setText(toText(values.n_rows));
    shownValue("Variables")->setText(toText(values.n_cols));
}

QLabel* PlottingWindow::shownValue(const QString& name) const {
    return tagged<QLabel>(*panel_, (function_ == Function::SinglePlotting ? "S" : "M") + name);
}

}  // namespace

Window& v2d2(Workspace& workspace) {
    if (!workspace.find<PlottingWindow>()) centrefig(&workspace.create<PlottingWindow>());
    return workspace.open<PlottingWindow>();
}

}  // namespace brevak::visual
