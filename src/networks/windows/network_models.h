#pragma once

#include "networks/windows/training_parameters.h"
#include "shell/data/class_coding.h"
#include "shell/frame/model_window.h"

namespace brevak::networks {

/// Throws Misfit unless a network is sound and has the single output of a predictor.
void checkPredictor(const auto& net) {
    checkModel(net);
    if (net.nout != 1) throw Misfit("the network should have one output");
}

/// Classifies with a network that has one output per class.
template <class Net>
class NetworkClassifierWindow : public ClassificationWindow<ClassifierRecord<Net>, TrainingParameters> {
protected:
    using Classifier = ClassifierRecord<Net>;
    using ClassificationWindow<Classifier, TrainingParameters>::ClassificationWindow;

    /// A new network with `outputs` outputs, trained on one-of-k targets.
    virtual Net trainNetwork(const arma::mat& inputs, const arma::mat& targets, arma::uword outputs,
                             const TrainingParameters& typed) = 0;
    virtual arma::mat forward(const Net& net, const arma::mat& inputs) const = 0;

private:
    /// Refuses labels that cannot be coded before the training step's status, and hands on the labels.
    std::optional<arma::vec> acceptData(NetworkMode mode, const arma::mat& /*inputs*/,
                                        arma::vec labels) override {
        if (mode == NetworkMode::Train) requireClassLabels(labels);
        return labels;
    }

    Classifier train(const arma::mat& inputs, const arma::vec& labels,
                     const TrainingParameters& typed) override {
        const arma::uword classes = classCount(labels);
        return {classes, trainNetwork(inputs, onetom(labels, classes), classes, typed)};
    }

    arma::vec predict(const Classifier& classifier, const arma::mat& inputs) override {
        return winningClasses(forward(*classifier.net, inputs));
    }

    void check(const Classifier& classifier) const override { checkModel(classifier); }
    arma::uword noclass(const arma::vec&) const override { return this->model().net->nout; }

    OrEmpty<Classifier> afterReset() const override {
        return Classifier{.noclass = this->keptModel() ? this->keptModel()->noclass : std::nullopt};
    }
};

}  // namespace brevak::networks
