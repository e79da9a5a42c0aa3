#pragma once

#include <optional>
#include <vector>

#include "shell/frame/workspace.h"

class QComboBox;

namespace brevak {

class ListBox;

/// Makes a ListBox or a QComboBox a dataset list control for as long as this object lives: it shows the names
/// of the Available Dataset List, or one blank line, and starts with the last selected. A name that it cuts
/// short shows whole as its tooltip.
class DatasetSelector {
public:
    DatasetSelector(Workspace& workspace, QWidget* control);
    ~DatasetSelector();
    DatasetSelector(const DatasetSelector&) = delete;
    DatasetSelector& operator=(const DatasetSelector&) = delete;

    /// The selected positions in ascending order; none while the list is empty.
    std::vector<std::size_t> selection() const;
    /// The first selected dataset.
    std::optional<Dataset> selected() const;
    /// The same for a command that cannot do without one: throws a message if there is none.
    Dataset required() const;

    void select(std::size_t position);
    void selectLast();
    /// Rewrites the names. A selection past the end moves to the last entry.
    void refresh();

    const Window& window() const { return window_; }

private:
    Workspace& workspace_;
    const Window& window_;
    ListBox* list_;  ///< one of these two is null
    QComboBox* popup_;
};

}  // namespace brevak
