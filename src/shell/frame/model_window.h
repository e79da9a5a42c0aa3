#pragma once

#include <stdexcept>

#include "platform/numeric/refusal.h"
#include "shell/frame/network_files.h"
#include "shell/frame/network_results.h"

namespace brevak {

enum class ModelChange { Trained, Loaded, Reset };

/// What a training takes from the boxes of a window that has no parameter boxes.
struct NoParameters {};

/// A network window over a typed model. A window on it is a table of texts, a layout, and `train`, `predict`
/// and `check`; a classifier adds `noclass`, and a window with parameter boxes `readParameters`. The model
/// changes only by a whole training, a load and Reset.
template <class Model, class Results, class Parameters = NoParameters>
class ModelWindow : public Results {
protected:
    /// The model lives in `kept`, a part of the workspace, and so outlives the window.
    ModelWindow(Workspace& workspace, NetworkTexts texts, OrEmpty<Model>& kept)
        : Results(workspace, std::move(texts)), model_(kept) {}
    /// The model is lost with the window.
    ModelWindow(Workspace& workspace, NetworkTexts texts)
        : Results(workspace, std::move(texts)), model_(own_) {}

    /// As typed for a training. What it throws refuses the run before anything has changed.
    virtual Parameters readParameters() const { return {}; }
    virtual Model train(const arma::mat& inputs, const arma::vec& targets, const Parameters& typed) = 0;
    /// A value, or a class from 1, for each sample.
    virtual arma::vec predict(const Model& model, const arma::mat& inputs) = 0;
    /// What `predict` gives the inputs that the model was just trained on, which a model that keeps the
    /// outputs of its training need not compute again.
    virtual arma::vec trainedOutputs(const Model& trained, const arma::mat& inputs) {
        return predict(trained, inputs);
    }
    /// Throws Misfit unless a model that was just trained or read is finite and of sound shapes.
    virtual void check(const Model& model) const = 0;

    /// What Reset leaves of the model.
    virtual OrEmpty<Model> afterReset() const { return {}; }
    virtual Value exportedValue() const { return toValue(model_); }
    virtual void modelChanged(ModelChange) {}

    const OrEmpty<Model>& keptModel() const { return model_; }
    /// The same for what cannot do without one: throws a message if there is none.
    const Model& model() const {
        if (!holdsNetwork(model_)) throw Refusal("There is no model. Train or load one first.");
        return *model_;
    }

private:
    typename Results::Training prepareTraining() final {
        return [this, typed = readParameters()](const arma::mat& inputs, const arma::vec& targets) {
            return trainModel(inputs, targets, typed);
        };
    }

    arma::vec trainModel(const arma::mat& inputs, const arma::vec& targets, const Parameters& typed) {
        Model trained = train(inputs, targets, typed);
        try {
            check(trained);
            if constexpr (stored::TypedRecord<Model>) {
                if (const std::optional<std::string> field = stored::firstNotFinite(trained))
                    throw Misfit("the field " + *field + " holds a number that is not finite");
            }
        } catch (const Misfit& misfit) {
            throw Refusal(std::string("The training gave a model that cannot be kept: ") + misfit.what() +
                          ".");
        }
        arma::vec outputs = trainedOutputs(trained, inputs);
        model_ = std::move(trained);
        modelChanged(ModelChange::Trained);
        return outputs;
    }

    arma::vec runModel(const arma::mat& inputs) final { return predict(model(), inputs); }

    void resetModel() final {
        model_ = afterReset();
        modelChanged(ModelChange::Reset);
    }

    void savenetwork_Callback() final { saveNetwork(*this, this->texts().variable, model_); }

    void loadnetwork_Callback() final {
        if (loadNetwork(*this, this->texts().variable, model_, [this](const Model& read) { check(read); })) {
            modelChanged(ModelChange::Loaded);
        }
    }

    void mExportNetwork_Callback() final {
        // The model stays as it is while it is written, as no command begins meanwhile.
        exportNetwork(
            *this,
            holdsNetwork(model_) ? std::function<Value()>([this] { return exportedValue(); }) : nullptr,
            this->texts().exported);
    }

    OrEmpty<Model> own_;
    OrEmpty<Model>& model_;
};

template <class Model, class Parameters = NoParameters>
using PredictionWindow = ModelWindow<Model, PredictionResults, Parameters>;

template <class Model, class Parameters = NoParameters>
using ClassificationWindow = ModelWindow<Model, ClassificationResults, Parameters>;

}  // namespace brevak
