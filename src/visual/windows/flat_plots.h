#pragma once

#include "platform/plot/plot.h"
#include "visual/v2d2_data.h"

// The plots of the two-dimensional window. Samples and variables count from 1.

namespace brevak::visual {

/// Both ends are included.
struct SampleSpan {
    arma::uword first = 1;
    arma::uword last = 1;

    Range limits() const { return {static_cast<double>(first), static_cast<double>(last)}; }
};

/// Stands for the sample numbers where a variable is asked for.
constexpr arma::uword sampleNumbers = 0;

/// Limits with a little room around all values of the variables `first` to `last`.
Range valueLimits(const V2d2Data& data, arma::uword first, arma::uword last);

void showGrid(Plot& plot, bool shown);

/// One line of variable `y` over variable `x`. A variable's limits do not depend on `samples`.
Plot variablePlot(const V2d2Data& data, arma::uword x, arma::uword y, SampleSpan samples);

/// One sample across all variables.
enum class SampleStyle { Patch, Bar };
Plot samplePlot(const arma::rowvec& sample, SampleStyle style, Colour colour);

struct LabelLook {
    Symbol symbol;  ///< None for the sample's number
    Colour colour;
    double size;  ///< points
};

/// Marks the samples `labelled` on a line that starts at sample `firstDrawn` and holds them all.
PlotItem sampleLabels(const Line& line, arma::uword firstDrawn, SampleSpan labelled, const LabelLook& look);

}  // namespace brevak::visual
