#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "shell/frame/module_window.h"
#include "shell/frame/network_texts.h"

namespace brevak {

/// In the order of menu_mode.
enum class NetworkMode { Train, Test, Recall };

/// A window that trains one model, tests it, recalls with it, and keeps it in files. This class knows the
/// course of each command. A window derives from PredictionWindow or ClassificationWindow (model_window.h),
/// which add the results and the type of the model.
class NetworkWindow : public ModuleWindow {
public:
    /// What the model gave each sample of the last run, a value or a class; empty before it and after Reset.
    const arma::vec& res() const { return res_; }

protected:
    NetworkWindow(Workspace& workspace, NetworkTexts texts)
        : ModuleWindow(workspace), texts_(std::move(texts)) {}

    /// Finds and connects the controls that all these windows have, by their tags. Call it after setupUi.
    void connectControls();

    /// Trains a model on the inputs and targets of a run, with the parameters typed for it, keeps the model
    /// and gives its output for each sample.
    using Training = std::function<arma::vec(const arma::mat& inputs, const arma::vec& targets)>;

    // What a window may add to a run, in this order.

    /// Gives the targets to go on with (a recall has none), or tells the user why not and gives nothing.
    virtual std::optional<arma::vec> acceptData(NetworkMode, const arma::mat& /*inputs*/, arma::vec targets) {
        return targets;
    }
    /// Keeps, draws and scores the results of a training or a test.
    virtual void showResults(NetworkMode mode, const arma::vec& targets, const arma::vec& outputs) = 0;
    /// Draws the outputs of a recall, which are in `res`.
    virtual void showRecall() = 0;

    /// The plot for an item of menu_visualise, from 0; nothing leaves the plot as it is.
    virtual std::optional<Plot> view(int item) = 0;

    /// The view of a training's error log; warns instead unless menu_mode is set to training.
    std::optional<Plot> trainingErrorView(const std::vector<double>& errorlog);

    const NetworkTexts& texts() const { return texts_; }
    Axes& axes() const { return *axes_; }
    QLineEdit& scoreBox(const QString& tag) const;
    void keepOutputs(const arma::vec& outputs) { res_ = outputs; }
    void menu_visualise_Callback();

    /// Forgets the targets that the views draw.
    virtual void forgetTargets() = 0;

private:
    // Given by ModelWindow.
    /// Reads the parameter boxes and gives the training that they set. What it throws refuses the run before
    /// anything has changed.
    virtual Training prepareTraining() = 0;
    /// Gives the model's output for each sample.
    virtual arma::vec runModel(const arma::mat& inputs) = 0;
    virtual void resetModel() = 0;
    virtual void savenetwork_Callback() = 0;
    virtual void loadnetwork_Callback() = 0;
    virtual void mExportNetwork_Callback() = 0;

    void btn_start_Callback();
    void btn_reset_Callback();
    /// A training is there for a training run alone.
    void run(NetworkMode mode, const RunTexts& texts, const std::optional<Training>& training);
    void reportFailure(const RunFailure& failure, const std::exception& error);
    void showStatus(const QString& text);
    NetworkMode chosenMode() const;

    NetworkTexts texts_;
    arma::vec res_;
    Axes* axes_ = nullptr;
    QComboBox* mode_ = nullptr;
    QComboBox* views_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<QLineEdit*> scoreBoxes_;
};

}  // namespace brevak
