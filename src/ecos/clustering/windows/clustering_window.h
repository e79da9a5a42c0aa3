#pragma once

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

    /// Runs `cluster` on the chosen variables of the selected dataset, then shows the result or the failure.
    void run(const std::function<void(const arma::mat&)>& cluster);
    /// Brings the count, the plot and the saving commands in line with `clusters`.
    void showClusters(const QString& status);

    /// Null while there are none.
    virtual const Clusters* clusters() const = 0;
    /// The Euclidean radius of each cluster, if they have one.
    virtual arma::vec radii() const { return {}; }
    /// Makes a control usable only while there are clusters.
    void needsClusters(QObject* control) { resultControls_.push_back(control); }

private:
    void suggestRange(const Dataset& dataset);
    void menu_visualise_Callback();
    void onSaveText(const QString& tag, const QString& what, std::function<arma::mat(const Clusters&)> part);
    void setStatus(const QString& text);

    std::vector<QObject*> resultControls_;
};

}  // namespace brevak::ecos
