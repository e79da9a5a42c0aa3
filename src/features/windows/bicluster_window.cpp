#include "features/windows/bicluster_window.h"

#include <iostream>

#include "features/windows/plots.h"
#include "platform/text/numbers.h"
#include "platform/ui/choosers.h"
#include "platform/ui/layout.h"
#include "shell/data/saveascii.h"
#include "shell/frame/variable_range.h"
#include "ui_biclustergui.h"

namespace brevak::features {
namespace {

constexpr int profileView = 0;

double numberOrNan(const QLineEdit* box) {
    return typedNumber(box).value_or(arma::datum::nan);
}

}  // namespace

BiclusterWindow::BiclusterWindow(Workspace& workspace)
    : ModuleWindow(workspace), ui_(layOut<Ui::biclustergui>(*this)) {
    addDatasetPanel({ui_->availabledatasets, ui_->txt_variables, ui_->txt_samples, ui_->btn_start,
                     [this](const Dataset& dataset) {
                         ui_->edit_range1->setText("1");
                         ui_->edit_range2->setText(toText(static_cast<double>(dataset.matrix().n_cols) - 1));
                     }});
    onLoad(ui_->loadfile, {.selectLast = AfterLoad::Always, .selectionStep = AfterLoad::Always});
    onHelp(ui_->Doc, "doc/biclustergui.htm");
    copyOnClick(ui_->biclusteraxes);
    on(ui_->btn_start, &BiclusterWindow::btn_start_Callback);
    on(ui_->btn_reset, &BiclusterWindow::btn_reset_Callback);
    on(ui_->menu_visualise, &BiclusterWindow::menu_visualise_Callback);
    on(ui_->menu_clusters, &BiclusterWindow::menu_visualise_Callback);
    on(ui_->mSavecluster, &BiclusterWindow::mSavecluster_Callback);
}

BiclusterWindow::~BiclusterWindow() = default;

void BiclusterWindow::opening() {
    // A new window has just selected its dataset.
    if (std::exchange(openedBefore_, true)) enable({ui_->btn_start, ui_->menu_clusters}, false);
}

void BiclusterWindow::btn_start_Callback() {
    ui_->txt_status->setText("Clustering..");
    drawnow();
    try {
        cluster(selectedDataset().matrix());
    } catch (const std::exception& error) {
        uiwait(
            warndlg(*this, withReason("Error on processing data. Possibly caused by incorrect data format or "
                                      "in correct parameter settings. Try to increase or lower the "
                                      "threshold setting. ",
                                      error)));
        ui_->txt_status->setText("Error occured during operation");
    }
}

void BiclusterWindow::cluster(const arma::mat& data) {
    const VariableRange range{numberOrNan(ui_->edit_range1), numberOrNan(ui_->edit_range2)};
    if (range.refuse(*this, data)) return;

    arma::mat analysed = range.columnsOf(data);
    BiclusterSteps steps = bicluster(analysed, numberOrNan(ui_->edit_threshold), std::cout, progress());
    if (steps.empty())
        return uiwait(warndlg(*this, "No cluster is found. Please try to lower the threshold."));

    result_ = Result{std::move(analysed), std::move(steps)};
    listSteps();
    menu_visualise_Callback();
    ui_->txt_status->setText("Clustering Finished");
}

void BiclusterWindow::listSteps() {
    QComboBox& list = *ui_->menu_clusters;
    list.clear();
    list.addItems(toText(alignedCount(result_->clusters.size())));
    list.setCurrentIndex(list.count() - 1);
    list.setEnabled(true);
}

BiclusterStep BiclusterWindow::chosenStep() const {
    return result_->clusters.at(ui_->menu_clusters->currentIndex());
}

void BiclusterWindow::btn_reset_Callback() {
    ui_->menu_clusters->setEnabled(false);
    ui_->biclusteraxes->clearItems();
}

void BiclusterWindow::menu_visualise_Callback() {
    if (!result_) return;
    const auto view = ui_->menu_visualise->currentIndex() == profileView ? profilePlot : heatMap;
    ui_->biclusteraxes->draw(view(result_->thedata, chosenStep()));
}

void BiclusterWindow::mSavecluster_Callback() {
    if (!result_) {
        warndlg(*this, "There is no cluster to save. Press Start first.", "Data Not Saved");
        return;
    }
    const BiclusterStep step = chosenStep();
    if (saveNumbers("Rows", step.dvar)) saveNumbers("Columns", step.dvac);
}

bool BiclusterWindow::saveNumbers(const QString& kind, const arma::uvec& numbers) {
    const auto file = uiputfile(*this, "Save Final Cluster " + kind, ".txt");
    if (!file) return false;

    const std::optional<QString> failure =
        failedWrite("Unable to Save Cluster " + kind +
                        ". Please make sure the file is not currently in use or write protected.",
                    [&] { saveascii(*file, arma::conv_to<arma::vec>::from(numbers), progress()); });
    if (failure) {
        uiwait(warndlg(*this, *failure, "Data Not Saved"));
    } else {
        uiwait(warndlg(*this, "The Final Cluster " + kind + " data is now saved in " + toText(*file),
                       kind + " Saved"));
    }
    return !failure;
}

}  // namespace brevak::features
