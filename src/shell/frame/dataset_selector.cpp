#include "shell/frame/dataset_selector.h"

#include <QComboBox>

#include "platform/numeric/refusal.h"
#include "platform/ui/controls.h"
#include "platform/ui/cut_text.h"
#include "platform/ui/list_box.h"

namespace brevak {

DatasetSelector::DatasetSelector(Workspace& workspace, QWidget* control)
    : workspace_(workspace),
      window_(dynamic_cast<const Window&>(*control->window())),
      list_(qobject_cast<ListBox*>(control)),
      popup_(qobject_cast<QComboBox*>(control)) {
    workspace_.selectors_.push_back(this);
    if (popup_) tipWhenCut(*popup_);
    refresh();
    selectLast();
}

DatasetSelector::~DatasetSelector() {
    std::erase(workspace_.selectors_, this);
}

std::vector<std::size_t> DatasetSelector::selection() const {
    if (workspace_.brevakdata.empty()) return {};
    return list_ ? list_->selection() : std::vector{static_cast<std::size_t>(popup_->currentIndex())};
}

std::optional<Dataset> DatasetSelector::selected() const {
    const std::vector<std::size_t> positions = selection();
    if (positions.empty()) return std::nullopt;
    return workspace_.brevakdata.at(positions.front());
}

Dataset DatasetSelector::required() const {
    const std::optional<Dataset> dataset = selected();
    if (!dataset) throw Refusal("No dataset is selected. Please load and select a dataset first.");
    return *dataset;
}

void DatasetSelector::select(std::size_t position) {
    if (list_) {
        list_->select(position);
    } else {
        popup_->setCurrentIndex(std::min(static_cast<int>(position), popup_->count() - 1));
    }
}

void DatasetSelector::selectLast() {
    select(std::max<std::size_t>(workspace_.brevakdata.size(), 1) - 1);
}

void DatasetSelector::refresh() {
    QStringList names;
    for (const Dataset& dataset : workspace_.brevakdata) names << toText(dataset.name);
    if (names.isEmpty()) names << " ";

    if (list_) {
        list_->setLines(names);
    } else {
        const int kept = std::max(popup_->currentIndex(), 0);
        popup_->clear();
        popup_->addItems(names);
        select(kept);
    }
}

}  // namespace brevak
