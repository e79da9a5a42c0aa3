#include "shell/frame/perceptron_classifier.h"

#include "shell/frame/network_files.h"

namespace brevak {

void PerceptronClassifier::save(Window& owner) const {
    saveNetwork(owner, variable, mlpclassnet);
}

void PerceptronClassifier::load(Window& owner) {
    loadNetwork(owner, variable, mlpclassnet, [](const auto& record) { checkModel(record); });
}

void PerceptronClassifier::saveOutput(Window& owner) const {
    // A copy, as that window may run again or close while the chooser is open.
    const arma::vec classes = window ? window->res() : arma::vec();
    saveOutputs(owner, classes, actualOutputTexts);
}

}  // namespace brevak
