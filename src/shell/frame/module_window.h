#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <deque>

#include "platform/plot/axes.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "shell/frame/dataset_selector.h"
#include "shell/frame/workspace.h"

namespace brevak {

/// The status after the user has stopped a run by closing its progress window.
inline const QString stoppedStatus = "Run stopped";

/// A dataset list control and what its selection step touches. Only `list` is needed.
struct DatasetPanel {
    QWidget* list = nullptr;
    QLabel* variables = nullptr;       ///< shows the number of columns
    QLabel* samples = nullptr;         ///< shows the number of rows
    QAbstractButton* start = nullptr;  ///< is enabled
    /// The window's own part of the step. A failure in it is ignored.
    std::function<void(const Dataset&)> selected;
};

/// What a load command does once loaddata has returned.
struct AfterLoad {
    enum When { Never, IfLoaded, Always };
    When selectLast = IfLoaded;
    When selectionStep = IfLoaded;
};

/// The frame of every module window: its dataset lists and its load, refresh, help and plot copy commands.
/// A subclass sets up its layout and then names the controls for each of these.
class ModuleWindow : public Window {
public:
    Workspace& workspace() const { return workspace_; }

    /// Runs the selection step, so that a new window shows the dataset that its list selects.
    void created() override { selectionStep(); }

protected:
    explicit ModuleWindow(Workspace& workspace) : workspace_(workspace) {}

    DatasetSelector& addDatasetPanel(DatasetPanel panel);
    void onLoad(QObject* command, AfterLoad after = {});
    void onRefresh(QObject* command);
    /// `page` is a resource, such as "doc/mlpclass.htm".
    void onHelp(QObject* command, const std::filesystem::path& page);
    void copyOnClick(Axes* axes);

    /// The label that says what the window is doing; found by the tag txt_status unless it is named here.
    void setStatusLine(QLabel* line) { statusLine_ = line; }
    /// Says on the status line that the run was stopped.
    void stopped() override;

    /// The dataset selected in the first list; throws a message if there is none. Keep the returned value
    /// while its matrix is in use, as the list may change during a run.
    Dataset selectedDataset() const;
    /// Runs the selection step of every list.
    void selectionStep();

private:
    struct BoundPanel {
        BoundPanel(Workspace& workspace, DatasetPanel panel)
            : controls(std::move(panel)), selector(workspace, controls.list) {}
        void showSelection() const;

        DatasetPanel controls;
        DatasetSelector selector;
    };

    Workspace& workspace_;
    std::deque<BoundPanel> panels_;
    QLabel* statusLine_ = nullptr;
};

}  // namespace brevak
