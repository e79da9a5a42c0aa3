#pragma once

#include <memory>

#include "shell/frame/dataset_selector.h"
#include "shell/frame/workspace.h"

namespace Ui {
class brevakv6;
}

namespace brevak {

/// A menu item of the main window and how it opens its module.
struct Module {
    const char* tag;
    void (*open)(Workspace&);
};

/// The program's first and last window: the Available Dataset List and the menus that open everything else.
class MainWindow : public Window {
public:
    MainWindow(Workspace& workspace, const std::vector<Module>& modules);
    ~MainWindow() override;

    /// Shows the window, loads `dataFile` if there is one, and greets a first-time user.
    void start(const std::optional<std::filesystem::path>& dataFile);

private:
    void connectModules(const std::vector<Module>& modules);
    void connectDatasetCommands();
    void connectOutsideCommands();
    void askOnFirstRun();
    void closeRequested() override;

    void btn_save_Callback();
    void FileSaveProject_Callback();

    Workspace& workspace_;
    std::unique_ptr<Ui::brevakv6> ui_;
    std::optional<DatasetSelector> datasets_;
};

}  // namespace brevak
