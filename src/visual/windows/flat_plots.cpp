#include "visual/windows/flat_plots.h"

#include <fmt/format.h>

#include "platform/numeric/ordering.h"

namespace brevak::visual {
namespace {

constexpr double valueMargin = 0.05;

/// From the smallest to the largest of `values`, and `margin` times that span beyond each; 1 beyond each if
/// they are equal.
Range limitsAround(const arma::mat& values, double margin) {
    const double lowest = minimum(values).value;
    const double highest = maximum(values).value;
    const double room = lowest == highest ? 1 : margin * (highest - lowest);
    return {lowest - room, highest + room};
}

Axis variableAxis(char letter, const V2d2Data& data, arma::uword variable, SampleSpan samples) {
    if (variable == sampleNumbers)
        return {.label = fmt::format("{}: Samples", letter), .limits = samples.limits()};
    return {.label = fmt::format("{}: Variable {}", letter, variable),
            .limits = valueLimits(data, variable, variable)};
}

arma::vec variableValues(const V2d2Data& data, arma::uword variable, SampleSpan samples) {
    if (variable == sampleNumbers) return numbersFromTo(samples.first, samples.last);
    return data.Data0.col(variable - 1).rows(samples.first - 1, samples.last - 1);
}

/// Runs along the values and closes just below the smallest.
Polygon patchOf(const arma::rowvec& sample, Colour colour) {
    const arma::vec base{limitsAround(sample, valueMargin).lower};
    const arma::vec variables = numbersFromTo(1, sample.n_elem);
    return {.x = arma::join_cols(variables.head(1), variables, variables.tail(1)),
            .y = arma::join_cols(base, sample.t(), base),
            .fill = colour,
            .edge = colour};
}

/// In points: the larger a label, the heavier.
double strokeWidth(double labelSize) {
    if (labelSize < 12) return 1;
    return labelSize <= 18 ? 2 : 4;
}

}  // namespace

Range valueLimits(const V2d2Data& data, arma::uword first, arma::uword last) {
    const arma::span columns(first - 1, last - 1);
    return limitsAround(arma::join_rows(data.Mini(columns), data.Maxi(columns)), valueMargin);
}

void showGrid(Plot& plot, bool shown) {
    plot.x.grid = plot.y.grid = shown;
    plot.dottedGrid = true;
}

Plot variablePlot(const V2d2Data& data, arma::uword x, arma::uword y, SampleSpan samples) {
    Plot plot{.x = variableAxis('X', data, x, samples), .y = variableAxis('Y', data, y, samples)};
    plot.add(Line{.x = variableValues(data, x, samples), .y = variableValues(data, y, samples)});
    return plot;
}

Plot samplePlot(const arma::rowvec& sample, SampleStyle style, Colour colour) {
    Plot plot{.x = {.label = "Variable",
                    .limits = Range{0.5, static_cast<double>(sample.n_elem) + 0.5},
                    .ticks = Ticks{variableTicks(sample.n_elem)}},
              .y = {.label = "Value", .limits = limitsAround(sample, 2 * valueMargin)}};
    if (style == SampleStyle::Patch) {
        plot.add(patchOf(sample, colour));
    } else {
        plot.add(Bars{.heights = sample.t(), .width = 1, .colours = {colour}});
    }
    return plot;
}

PlotItem sampleLabels(const Line& line, arma::uword firstDrawn, SampleSpan labelled, const LabelLook& look) {
    const arma::span points(labelled.first - firstDrawn, labelled.last - firstDrawn);
    if (look.symbol != Symbol::None) {
        return Markers{.x = line.x(points),
                       .y = line.y(points),
                       .colour = look.colour,
                       .symbol = look.symbol,
                       .size = look.size * pixelsPerPoint,
                       .edgeWidth = strokeWidth(look.size) * pixelsPerPoint};
    }
    Texts numbers{.x = line.x(points),
                  .y = line.y(points),
                  .colour = look.colour,
                  .fontSize = look.size,
                  .bold = strokeWidth(look.size) > 1,
                  .thinned = true};
    for (arma::uword sample = labelled.first; sample <= labelled.last; ++sample)
        numbers.texts.push_back(std::to_string(sample));
    return numbers;
}

}  // namespace brevak::visual
