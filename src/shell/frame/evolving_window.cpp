#include "shell/frame/evolving_window.h"

#include <QAction>
#include <QScopeGuard>

#include "platform/numeric/refusal.h"
#include "platform/ui/plot_copy.h"
#include "shell/data/samples.h"
#include "shell/data/saveascii.h"
#include "shell/frame/model_files.h"
#include "shell/frame/network_files.h"
#include "shell/frame/rule_window.h"

namespace brevak {

void EvolvingWindow::connectControls(EvolvingControls controls, AfterLoad afterLoad) {
    controls_ = std::move(controls);
    setStatusLine(controls_.status);
    controls_.datasets.selected = [this](const Dataset& dataset) {
        axes().clear();
        const arma::vec targets = targetsOf(dataset.matrix());
        axes().draw({.y = {.limits = widenedRange(targets)}, .items = {Line{.y = targets}}});
    };
    addDatasetPanel(controls_.datasets);
    onRefresh(controls_.refresh);
    on(controls_.datasets.start, &EvolvingWindow::start_Callback);
    on(controls_.rules, &EvolvingWindow::rules_Callback);
    on(controls_.reset, &EvolvingWindow::reset_Callback);
    on(controls_.views, &EvolvingWindow::drawView);
    for (QCheckBox* labelSwitch : controls_.labelSwitches) on(labelSwitch, &EvolvingWindow::drawView);
    on(controls_.samples, [this] { showSample(controls_.samples->currentIndex()); });
    on(controls_.axes, [this] {
        if (enlargeOK_) enlarge(axes());
    });

    const auto item = [this](const char* tag) { return findChild<QAction*>(tag); };
    onLoad(item("load"), afterLoad);
    onHelp(item("About"), "doc/About.htm");
    on(item("LoadN"), &EvolvingWindow::LoadN_Callback);
    on(item("Save"), &EvolvingWindow::Save_Callback);
    on(item("SaveOutput"), &EvolvingWindow::SaveOutput_Callback);
    on(item("ExportNetwork"), &EvolvingWindow::ExportNetwork_Callback);
    for (QCheckBox* labelSwitch : controls_.labelSwitches) labelSwitch->hide();
}

void EvolvingWindow::start_Callback() {
    enlargeOK_ = true;
    const RunMode mode = chosenMode();
    const Dataset dataset = selectedDataset();
    if (dataset.matrix().is_empty()) throw Refusal("The dataset is empty.");
    const arma::mat recalled =
        mode == RunMode::Recall ? withPlaceholderTarget(dataset.matrix()) : arma::mat();
    const arma::mat& data = mode == RunMode::Recall ? recalled : dataset.matrix();
    const std::optional<Run> run = prepareRun(mode, data);
    if (!run || !fitsModel(mode, data)) return;
    if (mode != RunMode::Test && mode != RunMode::Recall && !data.is_finite())
        throw Refusal("The data hold values that are not finite.");

    const std::pair<QString, QString> statusTexts[] = {
        {"Training....", "Network Trained"},
        {"Testing....", "Network Tested"},
        {texts_.leaveOneOutStarted, texts_.leaveOneOutFinished},
        {"Testing....", "Network Tested"},
        {"Training....", "Incremental Learning Completed"}};
    const auto& [started, finished] = statusTexts[static_cast<int>(mode)];
    const QString before = controls_.status->text();
    showStatus(started);
    sinceStepShown_.start();
    // A run that fails or is stopped keeps the model as it was, so the read-outs and the plot that its steps
    // have shown go back to those of that model.
    std::vector<QString> readouts;
    for (const QLabel* readout : controls_.readouts) readouts.push_back(readout->text());
    auto showAsBefore = qScopeGuard([this, &readouts, plot = axes().plot()]() mutable {
        for (std::size_t i = 0; i < readouts.size(); ++i) controls_.readouts[i]->setText(readouts[i]);
        axes().draw(std::move(plot));
    });
    arma::vec outputs;
    try {
        outputs = (*run)(data);
    } catch (const Refusal&) {
        // Refused before it began (too few samples) or at its end (a training that gave no finite model):
        // either way the model is as it was, and so is the status.
        showStatus(before);
        throw;
    }
    showAsBefore.dismiss();
    keepOutputs(mode, outputs);
    showStatus(finished);

    controls_.reset->setEnabled(true);
    controls_.rules->setEnabled(modelInputs().has_value());
    enableViews(mode != RunMode::Recall);
    if (mode == RunMode::Recall) return showRecall(outputs);
    showSample(0);
    controls_.views->setCurrentIndex(0);
    drawView();
}

bool EvolvingWindow::fitsModel(RunMode mode, const arma::mat& data) {
    const std::optional<arma::uword> inputs = modelInputs();
    QString refusal;
    if (!inputs) {
        if (mode == RunMode::Test || mode == RunMode::Recall) refusal = texts_.noModel;
    } else if (mode != RunMode::LeaveOneOut && *inputs + 1 != data.n_cols) {
        refusal = *inputs + 1 > data.n_cols ? texts_.tooFewVariables : texts_.tooManyVariables;
    }
    if (!refusal.isEmpty()) uiwait(errordlg(*this, refusal));
    return refusal.isEmpty();
}

void EvolvingWindow::keepOutputs(RunMode mode, const arma::vec& outputs) {
    const auto slot = [this](RunMode of) -> arma::vec& { return outputs_.at(static_cast<std::size_t>(of)); };
    slot(mode) = outputs;
    if (mode == RunMode::Train || mode == RunMode::Incremental)
        slot(RunMode::Train) = slot(RunMode::Incremental) = outputs;
}

void EvolvingWindow::showRecall(const arma::vec& outputs) {
    for (QLabel* readout : controls_.readouts) readout->clear();
    listSamples({});
    axes().draw({.x = {.label = "Sample", .grid = true},
                 .y = {.label = "Output", .limits = widenedRange(outputs, 0.1), .grid = true},
                 .items = {Line{.y = outputs}},
                 .zoom = true});
}

void EvolvingWindow::enableViews(bool enabled) const {
    enable({controls_.views, controls_.labelSwitches[0], controls_.labelSwitches[1]}, enabled);
}

void EvolvingWindow::drawView() {
    const int item = controls_.views->currentIndex();
    for (QCheckBox* labelSwitch : controls_.labelSwitches)
        labelSwitch->setVisible(item == controls_.dataView);
    axes().clear();
    // After a recall the views have nothing to show.
    if (controls_.views->isEnabled()) axes().draw(view(item).value_or(Plot{}));
}

void EvolvingWindow::listSamples(const arma::vec& numbers) const {
    QStringList items;
    for (const double number : numbers) items << toText(number);
    controls_.samples->clear();
    controls_.samples->addItems(items.isEmpty() ? QStringList(" ") : items);
}

bool EvolvingWindow::stepIsDue() {
    constexpr int millisecondsBetween = 100;
    if (!sinceStepShown_.hasExpired(millisecondsBetween)) return false;
    sinceStepShown_.start();
    return true;
}

void EvolvingWindow::rules_Callback() {
    const QString status = controls_.status->text();
    if (!currentRules()) {
        showStatus("Extracting Rules...");
        drawnow();
        extractRules();
    }
    showStatus("Displaying Rules...");
    drawnow();
    disprules(workspace(), currentRules().value());
    showStatus(status);
}

void EvolvingWindow::clearModel(std::initializer_list<RunMode> modes) {
    forgetModel();
    for (const RunMode mode : modes) outputs_.at(static_cast<std::size_t>(mode)).reset();
    showStatus("No Network Trained");
    for (QLabel* readout : controls_.readouts) readout->setText(" ");
    listSamples({});
    controls_.rules->setEnabled(false);
    axes().clear();
}

void EvolvingWindow::resetTo(std::initializer_list<RunMode> modes) {
    clearModel(modes);
    enlargeOK_ = false;
    controls_.reset->setEnabled(false);
    selectionStep();
}

EvolvingWindow::Shown EvolvingWindow::shown() const {
    Shown shown{.outputs = outputs_,
                .enlargeOK = enlargeOK_,
                .status = controls_.status->text(),
                .sample = controls_.samples->currentIndex(),
                .viewsEnabled = controls_.views->isEnabled(),
                .rulesEnabled = controls_.rules->isEnabled(),
                .resetEnabled = controls_.reset->isEnabled()};
    for (const QLabel* readout : controls_.readouts) shown.readouts.push_back(readout->text());
    for (int item = 0; item < controls_.samples->count(); ++item)
        shown.samples << controls_.samples->itemText(item);
    return shown;
}

void EvolvingWindow::showAgain(const Shown& shown) {
    outputs_ = shown.outputs;
    enlargeOK_ = shown.enlargeOK;
    showStatus(shown.status);
    for (std::size_t i = 0; i < shown.readouts.size(); ++i) controls_.readouts[i]->setText(shown.readouts[i]);
    controls_.samples->clear();
    controls_.samples->addItems(shown.samples);
    controls_.samples->setCurrentIndex(shown.sample);
    enableViews(shown.viewsEnabled);
    controls_.rules->setEnabled(shown.rulesEnabled);
    controls_.reset->setEnabled(shown.resetEnabled);
}

void EvolvingWindow::LoadN_Callback() {
    const std::optional<arma::vec> outputs = loadModelFile();
    if (!outputs) return;
    keepOutputs(RunMode::Train, *outputs);
    showStatus("Network Trained");
    enable({controls_.rules, controls_.reset});
    enableViews(true);
    showSample(0);
    drawView();
}

void EvolvingWindow::Save_Callback() {
    // The model stays as it is while it is written, as no command begins meanwhile.
    modelInputs() ? saveNetworkFile(*this, "Save Network", "res", [this] { return modelValue(); })
                  : warnNothingToSave(*this);
}

void EvolvingWindow::SaveOutput_Callback() {
    const arma::vec& outputs = outputs_.at(static_cast<std::size_t>(chosenMode()));
    if (outputs.is_empty()) return uiwait(warndlg(*this, "There is no output of the chosen mode to save."));
    const auto file = uiputfile(*this, "Save Output", ".txt");
    if (!file) return;
    if (const auto failure =
            failedWrite(SaveOutputTexts{}.failed, [&] { saveascii(*file, outputs, progress()); }))
        warndlg(*this, *failure);
}

void EvolvingWindow::ExportNetwork_Callback() {
    if (!modelInputs()) return;
    if (const auto outcome =
            // The model stays as it is while it is written, as no command begins meanwhile.
        savexml(
            *this, "MLP Network Data", [this] { return modelValue(); }, "Saving Network XML file has failed"))
        centrefig(warndlg(*this, outcome->value_or("Saving Network XML file has been done successfully")));
}

}  // namespace brevak
