#include "ecos/clustering/windows/clustering_window.h"

#include <QComboBox>
#include <optional>

#include "ecos/clustering/windows/cluster_plot.h"
#include "platform/ui/choosers.h"
#include "platform/ui/layout.h"
#include "shell/data/saveascii.h"
#include "shell/frame/result_views.h"
#include "shell/frame/variable_range.h"

namespace brevak::ecos {

void ClusteringWindow::connectControls(const std::filesystem::path& help) {
    addDatasetPanel({tagged<QWidget>(*this, "availabledatasets"), tagged<QLabel>(*this, "txt_variables"),
                     tagged<QLabel>(*this, "txt_samples"), tagged<QAbstractButton>(*this, "btn_start"),
                     [this](const Dataset& dataset) { suggestRange(dataset); }});
    onLoad(tagged(*this, "loadfile"));
    onRefresh(tagged(*this, "btn_refresh"));
    onHelp(tagged(*this, "Doc"), help);
    copyOnClick(tagged<Axes>(*this, "clusteraxes"));
    on(tagged(*this, "btn_start"), &ClusteringWindow::btn_start_Callback);
    on(tagged(*this, "menu_visualise"), &ClusteringWindow::menu_visualise_Callback);
    onSaveText("mSaveCentres", "Cluster Centres", &Clusters::Cent);
    onSaveText("mSaveDistances", "Distances", &Clusters::Dist);
    onSaveText("mSaveIndices", "Cluster Indices", &Clusters::Index);
}

void ClusteringWindow::suggestRange(const Dataset& dataset) {
    // The last column is usually a target, but two variables are the least that can be drawn.
    const arma::uword columns = dataset.matrix().n_cols;
    tagged<QLineEdit>(*this, "edit_range1")->setText("1");
    tagged<QLineEdit>(*this, "edit_range2")->setText(toText(columns > 2 ? columns - 1 : columns));
}

void ClusteringWindow::btn_start_Callback() {
    // The status of an earlier command, such as where a file was saved, must not stand for this run.
    const auto refuse = [this] { setStatus("Clustering refused"); };
    Run run;
    std::optional<Dataset> dataset;
    std::optional<VariableRange> range;
    try {
        run = readParameters();
        dataset = selectedDataset();
        range = {numberIn(tagged<QLineEdit>(*this, "edit_range1")),
                 numberIn(tagged<QLineEdit>(*this, "edit_range2"))};
    } catch (const std::exception&) {
        refuse();
        throw;
    }
    if (range->refuse(*this, dataset->matrix())) return refuse();

    setStatus("Clustering...");
    drawnow();
    try {
        run(range->columnsOf(dataset->matrix()));
        showClusters("Clustering Finished");
    } catch (const std::exception& error) {
        setStatus("Error");
        warndlg(*this, errorText(error), "Error on processing data");
    }
}

void ClusteringWindow::showClusters(const QString& status) {
    const Clusters* found = clusters();
    for (QObject* control : resultControls_) control->setProperty("enabled", found != nullptr);
    tagged<QLineEdit>(*this, "edit_clusters")->setText(found ? toText(found->Cent.n_rows) : QString());
    menu_visualise_Callback();
    setStatus(status);
}

void ClusteringWindow::menu_visualise_Callback() {
    const ClusterView view{tagged<QComboBox>(*this, "menu_visualise")->currentIndex()};
    auto* axes = tagged<Axes>(*this, "clusteraxes");
    const Clusters* shown = clusters();
    if (!shown) return axes->draw(blankView());
    // Grouping and projecting a million samples takes a while: apart from the windows, which repaint.
    const arma::vec circles = radii();
    std::optional<Plot> plot;
    progress().runLong([&] { plot = clusterPlot(*shown, circles, view, Progress::none()); });
    axes->draw(std::move(*plot));
}

void ClusteringWindow::onSaveText(const QString& tag, const QString& what,
                                  std::function<arma::mat(const Clusters&)> part) {
    needsClusters(tagged(*this, tag));
    on(tagged(*this, tag), [this, what, part = std::move(part)] {
        const auto file = uiputfile(*this, "Save " + what, ".txt");
        if (!file) return;
        if (const auto failure =
                failedWrite("Unable to save the file. Please make sure it is not in use or write protected.",
                            [&] { saveascii(*file, part(*clusters()), progress()); })) {
            warndlg(*this, *failure, "Data Not Saved");
            return;
        }
        setStatus(what + " saved in " + toText(*file));
    });
}

void ClusteringWindow::setStatus(const QString& text) {
    tagged<QLabel>(*this, "txt_status")->setText(text);
}

}  // namespace brevak::ecos
