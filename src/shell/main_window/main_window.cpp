#include "shell/main_window/main_window.h"

#include <QListWidget>

#include "platform/files/mat_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/launcher.h"
#include "platform/ui/messages.h"
#include "shell/data/saveascii.h"
#include "shell/dialogs/about.h"
#include "shell/dialogs/question.h"
#include "shell/frame/loaddata.h"
#include "shell/frame/model_files.h"
#include "shell/main_window/dataset_commands.h"
#include "shell/main_window/right_click_help.h"
#include "ui_brevakv6.h"

namespace brevak {
namespace {

constexpr const char* firstRunMarker = "used.mat";
constexpr const char* getStartedPage = "doc/getstarted.htm";

/// Gives a list of fixed hints the room of all its items, so that none is cut or scrolls.
void fitToItems(QListWidget& list) {
    int width = 0;
    int height = 0;
    for (int row = 0; row < list.count(); ++row) {
        width = std::max(width, list.sizeHintForColumn(0));
        height += list.sizeHintForRow(row);
    }
    const int frame = 2 * list.frameWidth();
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setMinimumWidth(width + frame);
    list.setFixedHeight(height + frame);
}

bool hasRunBefore() {
    try {
        readMatFile(firstRunMarker);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

MainWindow::MainWindow(Workspace& workspace, const std::vector<Module>& modules)
    : workspace_(workspace), ui_(std::make_unique<Ui::brevakv6>()) {
    ui_->setupUi(this);
    fitToItems(*ui_->listbox1);
    fitToItems(*ui_->listbox2);
    // The menu bar is no part of the layout: narrower than the bar, the window would hide its last menus.
    setMinimumWidth(std::max(minimumSizeHint().width(), menuBar()->sizeHint().width()));
    datasets_.emplace(workspace, ui_->availabledatasets);

    on(ui_->FileLoad, [this] { loaddata(*this, workspace_); });
    on(ui_->FileSave, &MainWindow::btn_save_Callback);
    on(ui_->btn_save, &MainWindow::btn_save_Callback);
    on(ui_->FileSaveProject, &MainWindow::FileSaveProject_Callback);
    on(ui_->BrevakAbout, [this] { centrefig(&workspace_.open<AboutWindow>()); });
    onClose(ui_->mExit);
    connectModules(modules);
    connectDatasetCommands();
    connectOutsideCommands();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectModules(const std::vector<Module>& modules) {
    for (const Module& module : modules) {
        auto* item = findChild<QAction*>(module.tag);
        if (!item) throw std::logic_error(std::string("The main window has no menu item ") + module.tag);
        item->setEnabled(true);
        on(item, [this, open = module.open] { open(workspace_); });
    }

    const auto announce = [this](QAction* item, const QString& release) {
        const QString text =
            "This module is under development. It is scheduled for the " + release + " release.";
        on(item, [this, text] { centrefig(helpdlg(*this, text)); });
    };
    for (QAction* item : {ui_->mESOM, ui_->mknnclass, ui_->mHClass, ui_->mHReg}) announce(item, "future");
    announce(ui_->mSVMReg, "next");
}

void MainWindow::connectDatasetCommands() {
    const CommandContext context{*this, workspace_, *datasets_};
    on(ui_->btn_deletedata, std::bind_front(btn_deletedata_Callback, context));
    on(ui_->btn_deleteall, std::bind_front(btn_deleteall_Callback, context));
    on(ui_->btn_rename, std::bind_front(btn_rename_Callback, context));
    on(ui_->btn_view, std::bind_front(btn_view_Callback, context));
    on(ui_->btn_split, std::bind_front(btn_split_Callback, context, ui_->edit_percent));
    on(ui_->btn_normalise, std::bind_front(btn_normalise_Callback, context));
    on(ui_->btn_transpose, std::bind_front(btn_transpose_Callback, context));
    on(ui_->btn_join, std::bind_front(btn_join_Callback, context));
    on(ui_->btn_extract, std::bind_front(btn_extract_Callback, context));
    on(ui_->btn_multiply, std::bind_front(btn_multiply_Callback, context));

    ui_->slider_percentage->setLimits(0, 100);
    ui_->slider_percentage->setNumber(numberIn(ui_->edit_percent));
    // Split reads the ratio and the selection after its dialog, so both can be changed while that is open.
    const auto showRatio = [this] { ui_->edit_percent->setText(toText(ui_->slider_percentage->number())); };
    on(ui_->slider_percentage, showRatio, WhileBusy::Allow);
    allowWhileBusy(ui_->edit_percent);
    allowWhileBusy(ui_->availabledatasets);
    connectRightClickHelp(*this);
}

void MainWindow::connectOutsideCommands() {
    on(ui_->Doc, std::bind_front(openPage, "doc/brevakv6.htm"), WhileBusy::Allow);
    on(ui_->mDoc_getstarted, std::bind_front(openPage, getStartedPage), WhileBusy::Allow);
    const auto onProgram = [this](QAction* command, const std::filesystem::path& program) {
        on(command, [this, program] {
            if (startProgram(program)) return;
            warndlg(*this, "The image-processing program is not installed: " + toText(program) +
                               " is not in the working folder, or it cannot be started.");
        });
    };
    onProgram(ui_->ImageProcessing, "ImageSoftware/Image_Brevak.exe");
    onProgram(ui_->HImageProcessing, "ImageHardware/Image_Brevak.exe");
}

void MainWindow::start(const std::optional<std::filesystem::path>& dataFile) {
    centrefig(this);
    guard([this] {
        ui_->axes3->load("logo4.jpg");
        ui_->axes4->load("ostra_logo.jpg");
        ui_->axes6->load("fig.jpg");
    });
    if (dataFile) guard([&] { loaddata(*this, workspace_, *dataFile); });
    guard([this] { askOnFirstRun(); });
}

void MainWindow::askOnFirstRun() {
    if (hasRunBefore()) return;
    const QString answer = brevakquestdlg(
        *this, "First time using Brevak? Would you like to start with the \"Get Started\" guide?",
        "New User?", {"Yes", "No"}, "No");
    if (answer == "Yes") openPage(getStartedPage);
    writeMatFile(firstRunMarker, {{"x", toValue(1)}});
}

void MainWindow::closeRequested() {
    if (brevakquestdlg(*this, "Are you sure you want to quit Brevak?", "Quit", {"Yes", "No"}, "No") ==
        "Yes") {
        Workspace::quit();
    }
}

void MainWindow::btn_save_Callback() {
    if (workspace_.brevakdata.empty()) {
        return uiwait(warndlg(*this, "The available datasets is empty.", "Data Not Saved"));
    }
    for (const std::size_t position : datasets_->selection()) {
        const Dataset dataset = workspace_.brevakdata.at(position);
        const QString name = toText(dataset.name);
        const auto file = uiputfile(*this, "Saving " + name, ".txt", {name.section('.', 0, 0) + ".txt"});
        if (!file) return;
        if (const auto failure = failedWrite("Unable to Save File. Please make sure the selected destination "
                                             "file is not currently in use or write protected.",
                                             [&] { saveascii(*file, dataset.matrix(), progress()); })) {
            uiwait(warndlg(*this, *failure, "Data Not Saved"));
        } else {
            uiwait(warndlg(*this, name + " is now saved in " + toText(*file) + ".", "Data Saved"));
        }
    }
}

void MainWindow::FileSaveProject_Callback() {
    // The table borrows their matrices, which a change of the list meanwhile cannot free.
    const std::vector<Dataset> datasets(workspace_.brevakdata.begin(), workspace_.brevakdata.end());
    if (const auto failure =
            failedWrite("Unable to save the project. Please make sure the selected destination "
                        "file is not currently in use or write protected.",
                        [&] { saveModel(*this, "Save Project", "brevakdata", projectTable(datasets)); }))
        warndlg(*this, *failure, "Project Not Saved");
}

}  // namespace brevak
