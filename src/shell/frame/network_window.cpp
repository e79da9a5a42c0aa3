#include "shell/frame/network_window.h"

#include <QAction>
#include <QComboBox>
#include <algorithm>

#include "platform/numeric/refusal.h"
#include "platform/ui/layout.h"
#include "shell/data/samples.h"
#include "shell/frame/network_files.h"
#include "shell/frame/result_views.h"

namespace brevak {

void NetworkWindow::connectControls() {
    axes_ = tagged<Axes>(*this, {});  // the one plot, whose tag differs from window to window
    mode_ = tagged<QComboBox>(*this, "menu_mode");
    views_ = tagged<QComboBox>(*this, "menu_visualise");
    status_ = tagged<QLabel>(*this, "txt_status");
    for (const char* tag : {"edit_accuracy", "edit_rmse", "edit_ndei"}) {
        if (auto* box = findChild<QLineEdit*>(tag)) scoreBoxes_.push_back(box);
    }

    const auto control = [this](const char* tag) { return tagged<QWidget>(*this, tag); };
    const auto command = [this](const char* tag) { return tagged<QAction>(*this, tag); };
    auto* start = tagged<QAbstractButton>(*this, "btn_start");
    addDatasetPanel({control("availabledatasets"), tagged<QLabel>(*this, "txt_variables"),
                     tagged<QLabel>(*this, "txt_samples"), start,
                     [this](const Dataset& dataset) { axes_->draw(lastColumnView(dataset.matrix())); }});
    onLoad(command("loadfile"));
    onRefresh(control("btn_refresh"));
    onHelp(command("Doc"), texts_.help);
    copyOnClick(axes_);

    on(start, &NetworkWindow::btn_start_Callback);
    on(control("btn_reset"), &NetworkWindow::btn_reset_Callback);
    on(views_, &NetworkWindow::menu_visualise_Callback);
    on(command("savenetwork"), &NetworkWindow::savenetwork_Callback);
    on(command("loadnetwork"), &NetworkWindow::loadnetwork_Callback);
    on(command(findChild<QAction*>("mSaveOutput") ? "mSaveOutput" : "mSavePOutput"),
       [this] { saveOutputs(*this, res_, texts_.saveOutput); });
    if (!texts_.exported.label.empty())
        on(command("mExportNetwork"), &NetworkWindow::mExportNetwork_Callback);
}

void NetworkWindow::btn_start_Callback() {
    const NetworkMode mode = chosenMode();
    // A test and a recall take the model as it is, so its boxes cannot refuse them.
    std::optional<Training> training;
    if (mode == NetworkMode::Train) training = prepareTraining();
    views_->setEnabled(mode != NetworkMode::Recall);
    for (QLineEdit* box : scoreBoxes_) box->setEnabled(mode != NetworkMode::Recall);

    const RunTexts& texts = mode == NetworkMode::Train  ? texts_.train
                            : mode == NetworkMode::Test ? texts_.test
                                                        : texts_.recall;
    try {
        run(mode, texts, training);
    } catch (const std::exception& error) {
        if (texts.failure.kind == RunFailure::NotHandled) throw;
        reportFailure(texts.failure, error);
    }
}

void NetworkWindow::run(NetworkMode mode, const RunTexts& texts, const std::optional<Training>& training) {
    showStatus(texts.started);
    const Dataset dataset = selectedDataset();
    const arma::mat& data = dataset.matrix();
    if (data.is_empty()) throw Refusal("The dataset is empty.");

    // The model reads the dataset where it is, which the run holds: a copy of large data costs a while and
    // as much memory again, much of it in fresh pages that the first run in a window must fault in.
    const bool recall = mode == NetworkMode::Recall;
    std::optional<InputColumns> inputColumns;
    if (!recall) inputColumns.emplace(data);
    const arma::mat& inputs = recall ? data : inputColumns->matrix();
    const std::optional<arma::vec> targets = acceptData(mode, inputs, recall ? arma::vec() : targetsOf(data));
    if (!targets) return;

    showStatus(texts.working);
    drawnow();
    if (recall) {
        keepOutputs(runModel(inputs));
        showRecall();
    } else {
        showResults(mode, *targets, training ? (*training)(inputs, *targets) : runModel(inputs));
    }
    showStatus(texts.finished);
}

void NetworkWindow::reportFailure(const RunFailure& failure, const std::exception& error) {
    // A run refused for want of memory has not begun, whatever step the status line names.
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    showStatus(outOfMemory ? QString("Not enough memory") : failure.status);
    QMessageBox* box = warndlg(
        *this, failure.kind == RunFailure::OwnText ? errorText(error) : withReason(failure.text, error),
        failure.title);
    if (failure.waits) uiwait(box);
}

void NetworkWindow::btn_reset_Callback() {
    axes_->draw(blankView());
    res_.reset();
    forgetTargets();
    resetModel();
    for (QLineEdit* box : scoreBoxes_) {
        if (std::ranges::count(texts_.keptByReset, box->objectName()) == 0) box->clear();
    }
    showStatus(texts_.reset);
}

void NetworkWindow::menu_visualise_Callback() {
    if (std::optional<Plot> plot = view(views_->currentIndex())) axes_->draw(std::move(*plot));
}

std::optional<Plot> NetworkWindow::trainingErrorView(const std::vector<double>& errorlog) {
    if (chosenMode() == NetworkMode::Train) return errorLogView(arma::vec(errorlog));
    warndlg(*this, "Learning Rate is only available in training mode");
    return std::nullopt;
}

QLineEdit& NetworkWindow::scoreBox(const QString& tag) const {
    return *tagged<QLineEdit>(*this, tag);
}

void NetworkWindow::showStatus(const QString& text) {
    if (!text.isEmpty()) status_->setText(text);
}

NetworkMode NetworkWindow::chosenMode() const {
    return static_cast<NetworkMode>(mode_->currentIndex());
}

}  // namespace brevak
