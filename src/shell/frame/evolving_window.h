#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <array>
#include <functional>

#include "platform/files/value.h"
#include "shell/frame/module_window.h"

namespace brevak {

/// In the order of the mode popup.
enum class RunMode { Train, Test, LeaveOneOut, Recall, Incremental };

/// As a model file holds it.
constexpr int numberOf(RunMode mode) {
    return static_cast<int>(mode) + 1;
}

struct EvolvingTexts {
    QString tooFewVariables;
    QString tooManyVariables;
    QString noModel;
    QString leaveOneOutStarted = "One Left Out....";
    QString leaveOneOutFinished = "One Left Out Completed";
};

struct EvolvingControls {
    DatasetPanel datasets;
    QAbstractButton* refresh;
    QComboBox* mode;
    QAbstractButton* rules;
    QAbstractButton* reset;
    QLabel* status;
    Axes* axes;
    QComboBox* views;
    int dataView;                             ///< the item of `views` that has label switches
    std::array<QCheckBox*, 2> labelSwitches;  ///< shown with that view only
    QComboBox* samples;
    std::vector<QLabel*> readouts;  ///< of a result; a recall and Reset blank them
};

/// A window whose model can go on learning: five run modes, rules, and model files. This class knows the
/// course of each command; a subclass keeps the model and the last result, and draws the views.
class EvolvingWindow : public ModuleWindow {
protected:
    /// Rules over more inputs than this are not worth reading.
    static constexpr arma::uword mostInputsForRules = 2100;

    EvolvingWindow(Workspace& workspace, EvolvingTexts texts)
        : ModuleWindow(workspace), texts_(std::move(texts)) {}

    /// Also connects the menu items that all these windows have, by their tags.
    void connectControls(EvolvingControls controls, AfterLoad afterLoad);

    /// The model's number of inputs, if there is a model.
    virtual std::optional<arma::uword> modelInputs() const = 0;
    /// Runs a mode, with the parameters typed for it, on data that fit the model; shows the read-outs unless
    /// it is a recall, and gives the output for each sample. A recall's data have a placeholder target. A
    /// failed run must leave the model as it was.
    using Run = std::function<arma::vec(const arma::mat& data)>;
    /// Reads the parameter boxes and gives the run of `mode` on `data` that they set; nothing if the run may
    /// not go on, and then it has told the user why.
    virtual std::optional<Run> prepareRun(RunMode mode, const arma::mat& data) = 0;

    /// The plot of the last result for an item of the view popup; nothing while there is none.
    virtual std::optional<Plot> view(int item) const = 0;
    /// Shows the sample at this position of the sample list.
    virtual void showSample(int position) = 0;

    virtual Value modelValue() const = 0;
    /// Asks for a model file, takes its model and shows it; gives its outputs, or nothing when cancelled.
    virtual std::optional<arma::vec> loadModelFile() = 0;
    /// The rule lines that the model keeps; nothing if it has been trained since they were extracted.
    virtual std::optional<std::vector<std::string>> currentRules() const = 0;
    virtual void extractRules() = 0;
    /// Forgets the model and the last result.
    virtual void forgetModel() = 0;

    /// Forgets the model, and the outputs of the modes named.
    void clearModel(std::initializer_list<RunMode> modes);
    virtual void reset_Callback() = 0;
    void resetTo(std::initializer_list<RunMode> modes);

    /// What the frame keeps and shows of a model and its results: enough to show them again after the window
    /// has shown another model.
    struct Shown {
        std::array<arma::vec, 5> outputs;
        bool enlargeOK = false;
        QString status;
        std::vector<QString> readouts;
        QStringList samples;
        int sample = 0;
        bool viewsEnabled = true, rulesEnabled = false, resetEnabled = false;
    };
    Shown shown() const;
    /// Shows again what `shown()` gave, but for the plot, which the subclass draws.
    void showAgain(const Shown& shown);

    void showStatus(const QString& text) const { controls_.status->setText(text); }
    void listSamples(const arma::vec& numbers) const;
    void drawView();
    /// Whether a run that shows each step should show this one: ten a second are enough.
    bool stepIsDue();
    Axes& axes() const { return *controls_.axes; }

private:
    void start_Callback();
    bool fitsModel(RunMode mode, const arma::mat& data);
    void showRecall(const arma::vec& outputs);
    void keepOutputs(RunMode mode, const arma::vec& outputs);
    void enableViews(bool enabled) const;
    void rules_Callback();
    void LoadN_Callback();
    void Save_Callback();
    void SaveOutput_Callback();
    void ExportNetwork_Callback();
    RunMode chosenMode() const { return static_cast<RunMode>(controls_.mode->currentIndex()); }

    EvolvingTexts texts_;
    EvolvingControls controls_{};
    std::array<arma::vec, 5> outputs_;  ///< of the last run of each mode
    bool enlargeOK_ = false;
    QElapsedTimer sinceStepShown_;
};

}  // namespace brevak
