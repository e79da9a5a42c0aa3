#pragma once

#include <armadillo>

#include "platform/plot/plot.h"

namespace brevak::projection {

struct Marker {
    Symbol symbol;
    double area;  ///< square points
    bool filled = false;
};

struct ScatterStyle {
    Marker marker;
    arma::vec labels;  ///< colour the samples by class; none for a single colour
};

/// Every sample as a marker and as its number, on axes without ticks. With K the largest label minus the
/// smallest plus one, the label k has the colour of class k of K; a label that is not whole has no class
/// colour.
Plot scatterPlot(const arma::vec& x, const arma::vec& y, const ScatterStyle& style);

/// A bar per component: its percentage of the total variance.
Plot variancePlot(const arma::vec& eigval);

/// A bar per discriminant vector: its value.
Plot discriminantValuePlot(const arma::vec& eigval);

/// A bar per variable: its weight in the vector with this number, from 1.
Plot weightsPlot(const arma::vec& weights, arma::uword number);

/// Stands in for the weights until a vector has been chosen.
Plot weightsInvitation();

}  // namespace brevak::projection
