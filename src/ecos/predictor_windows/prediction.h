#pragma once

#include "platform/plot/plot.h"

namespace brevak::ecos {

/// A run of either fuzzy predictor, as its window shows it.
struct Prediction {
    arma::vec outputs;
    arma::vec targets;
    arma::vec errors;  ///< signed or absolute, as the run keeps them
    double Rmse = 0;
    double Ndei = 0;
    arma::uword rules = 0;
    arma::mat inputs;   ///< scaled; empty when the run has none to show
    arma::mat centres;  ///< of the rules, on that scale
    arma::uword firstSample = 1;

    arma::vec sampleNumbers() const;
};

/// With signed errors, and the measures over all of them.
Prediction predictionOf(const arma::vec& outputs, const arma::vec& targets);

/// In the order of the view popup.
enum class PredictionView { Outputs, Errors, Data };

Plot outputsPlot(const Prediction& prediction);
Plot errorsPlot(const Prediction& prediction);
Plot dataPlot(const Prediction& prediction, bool numberSamples, bool numberCentres);

}  // namespace brevak::ecos
