#pragma once

#include <functional>

#include "ecos/clustering/clusters.h"
#include "shell/frame/module_window.h"

namespace brevak::ecos {

/// What the clustering windows share: the variable range, the course of a run, the plot and the text files.
/// Their layouts give these controls the same tags.
class ClusteringWindow : public ModuleWindow {
protected:
    using ModuleWindow::ModuleWindow;

    /// Call once the layout is set up. `help` is the window's page.
    void connectControls(const std::filesystem::path& help);

    /// Clusters the chosen variables of the selected dataset, keeping the result only when it is whole.
    using Run = std::function<void(const arma::mat& data)>;
    /// Reads the parameter boxes and gives the run that they set; what it throws refuses the run.
    virtual Run readParameters() = 0;
    /// Brings the count, the plot and the saving commands in line with `clusters`.
    void showClusters(const QString& status);

    /// Null while there are none.
    virtual const Clusters* clusters() const = 0;
    /// The Euclidean radius of each cluster, if they have one.
    virtual arma::vec radii() const { return {}; }
    /// Makes a control usable only while there are clusters.
    void needsClusters(QObject* control) { resultControls_.push_back(control); }

private:
    /// Start: a refused run says so on the status line; then the result or the failure shows.
    void btn_start_Callback();
    void suggestRange(const Dataset& dataset);
    void menu_visualise_Callback();
    void onSaveText(const QString& tag, const QString& what, std::function<arma::mat(const Clusters&)> part);
    void setStatus(const QString& text);

    std::vector<QObject*> resultControls_;
};

}  // namespace brevak::ecos
