#pragma once

#include <QComboBox>
#include <string>

#include "networks/training_options.h"
#include "platform/ui/controls.h"

namespace brevak::networks {

/// What the Parameters group of a perceptron or radial basis window holds.
struct TrainingParameters {
    arma::uword hidden = 0;
    std::string function;   ///< a perceptron's output function, or the basis function
    std::string algorithm;  ///< perceptrons only
    TrainingOptions options;
};

/// Throws a message for a box that holds no usable number.
TrainingParameters trainingParameters(const auto& ui) {
    constexpr arma::uword mostHiddenUnits = 10'000;
    TrainingParameters parameters;
    parameters.hidden = wholeNumberIn(ui.edit_hidden, 1, mostHiddenUnits);
    parameters.options.cycles = numberIn(ui.edit_cycle);
    parameters.options.weightPrecision = numberIn(ui.edit_vprecision);
    parameters.options.errorPrecision = numberIn(ui.edit_fprecision);
    parameters.function = ui.menu_actfunction->currentText().toStdString();
    if constexpr (requires { ui.menu_optimisation; }) {
        parameters.algorithm = ui.menu_optimisation->currentText().toStdString();
    }
    return parameters;
}

}  // namespace brevak::networks
