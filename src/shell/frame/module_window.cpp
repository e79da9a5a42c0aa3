#include "shell/frame/module_window.h"

#include "platform/ui/launcher.h"
#include "platform/ui/plot_copy.h"
#include "shell/frame/loaddata.h"

namespace brevak {

void ModuleWindow::BoundPanel::showSelection() const {
    const std::optional<Dataset> dataset = selector.selected();
    if (!dataset) return;
    if (controls.variables) controls.variables->setText(toText(dataset->matrix().n_cols));
    if (controls.samples) controls.samples->setText(toText(dataset->matrix().n_rows));
    if (controls.start) controls.start->setEnabled(true);
    try {
        if (controls.selected) controls.selected(*dataset);
    } catch (const std::exception&) {
        // Looking at a dataset that does not suit the window is no error; Start says what is wrong with it.
    }
}

DatasetSelector& ModuleWindow::addDatasetPanel(DatasetPanel panel) {
    BoundPanel& bound = panels_.emplace_back(workspace_, std::move(panel));
    on(bound.controls.list, [&bound] { bound.showSelection(); });
    return bound.selector;
}

void ModuleWindow::onLoad(QObject* command, AfterLoad after) {
    on(command, [this, after] {
        const bool loaded = loaddata(*this, workspace_);
        const auto applies = [loaded](AfterLoad::When when) {
            return when == AfterLoad::Always || (when == AfterLoad::IfLoaded && loaded);
        };
        if (applies(after.selectLast)) {
            for (BoundPanel& panel : panels_) panel.selector.selectLast();
        }
        if (applies(after.selectionStep)) selectionStep();
    });
}

void ModuleWindow::onRefresh(QObject* command) {
    on(command, [this] {
        for (BoundPanel& panel : panels_) panel.selector.refresh();
    });
}

void ModuleWindow::onHelp(QObject* command, const std::filesystem::path& page) {
    on(command, std::bind_front(openPage, page), WhileBusy::Allow);
}

void ModuleWindow::copyOnClick(Axes* axes) {
    on(axes, [axes] { enlarge(*axes); });
}

Dataset ModuleWindow::selectedDataset() const {
    return panels_.at(0).selector.required();
}

void ModuleWindow::stopped() {
    QLabel* line = statusLine_ ? statusLine_ : findChild<QLabel*>("txt_status");
    if (line) line->setText(stoppedStatus);
}

void ModuleWindow::selectionStep() {
    for (const BoundPanel& panel : panels_) panel.showSelection();
}

}  // namespace brevak
