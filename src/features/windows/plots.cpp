#include "features/windows/plots.h"

#include "platform/numeric/ordering.h"
#include "platform/text/numbers.h"

namespace brevak::features {
namespace {

constexpr double rankingBarWidth = 0.4;
constexpr double dotArea = 5;
constexpr double distributionMargin = 0.01;
constexpr std::string_view noCorrelationText = "No correlation (NaN)";

/// Ticks at 1, 2, 3, ... that show `numbers`.
Ticks ticksShowing(const auto& numbers) {
    Ticks ticks;
    for (const auto number : numbers) {
        ticks.labels.push_back(num2str(static_cast<double>(number)));
        ticks.positions.push_back(static_cast<double>(ticks.labels.size()));
    }
    return ticks;
}

/// Ticks at 1, 2, 3, ... moved to the middle of the cells that a cell grid puts there.
Ticks atCellCentres(Ticks ticks) {
    for (double& position : ticks.positions) position += 0.5;
    return ticks;
}

/// Cell (i, j) spans x from j to j + 1 and y from i to i + 1; its number is ticked at its centre.
Plot cellGrid(Cells cells, Range colourLimits) {
    cells.x = Range{1, static_cast<double>(cells.values.n_cols) + 1};
    cells.y = Range{1, static_cast<double>(cells.values.n_rows) + 1};
    Plot plot{.x = {.limits = cells.x},
              .y = {.limits = cells.y},
              .colourMap = blueWhiteRedMap(),
              .colourLimits = colourLimits,
              .colourBar = Axis{}};
    plot.add(std::move(cells));
    return plot;
}

arma::mat valuesOf(const BiclusterStep& step, const arma::mat& data) {
    return data(step.dvar - 1, step.dvac - 1);
}

}  // namespace

Plot rankingPlot(const SnrRanking& ranking) {
    Plot plot{.x = {.label = "Variables", .ticks = ticksShowing(ranking.geneout)},
              .y = {.label = "SNR Value"}};
    plot.add(Bars{.heights = ranking.snrout, .width = rankingBarWidth});
    return plot;
}

Plot correlationPlot(const arma::mat& corr) {
    Plot plot = cellGrid({.values = corr, .outlined = true, .missing = colours::grey}, {-1, 1});
    if (corr.has_nan()) {
        plot.add(Markers{.colour = colours::grey,
                         .symbol = Symbol::Square,
                         .filled = true,
                         .name = std::string(noCorrelationText)});
    }
    plot.x.label = plot.y.label = "Variables";
    plot.x.ticks = plot.y.ticks = atCellCentres(Ticks::numbered(corr.n_rows));
    plot.x.opposite = true;
    plot.y.reversed = true;
    plot.equalScales = true;
    return plot;
}

std::vector<Plot> distributionPlots(const arma::mat& values, const std::vector<LabelGroup>& classes) {
    const auto count = static_cast<double>(classes.size());
    std::vector<double> labels;
    labels.reserve(classes.size());
    for (const LabelGroup& group : classes) labels.push_back(group.label);
    const LabelColours colourOf(labels);
    const Plot frame{
        .x = {.label = "Classes", .limits = Range{0.5, count + 0.5}, .ticks = ticksShowing(labels)},
        .y = {.limits = widenedRange(values, distributionMargin), .ticks = Ticks{}}};

    std::vector<Plot> plots(values.n_cols, frame);
    for (arma::uword column = 0; column < values.n_cols; ++column) {
        double strip = 0;
        for (const LabelGroup& group : classes) {
            ++strip;
            plots[column].add(Markers{.x = arma::vec(group.rows.n_elem, arma::fill::value(strip)),
                                      .y = values(group.rows, arma::uvec{column}),
                                      .colour = colourOf(group.label),
                                      .size = markerSizeForArea(dotArea),
                                      .filled = true});
        }
    }
    return plots;
}

Plot profilePlot(const arma::mat& data, const BiclusterStep& step) {
    const arma::mat values = valuesOf(step, data);
    Plot plot{.x = {.ticks = ticksShowing(step.dvac)}, .y = {.ticks = Ticks{}}};
    for (arma::uword row = 0; row < values.n_rows; ++row) {
        plot.add(Line{.y = values.row(row).t(), .colour = seriesColour(row), .width = 1});
    }
    return plot;
}

Plot heatMap(const arma::mat& data, const BiclusterStep& step) {
    const arma::mat values = valuesOf(step, data);
    // The colour range always takes in the value 1.
    const Range colourLimits{std::min(minimum(values).value, 1.0), std::max(maximum(values).value, 1.0)};
    Plot plot = cellGrid({.values = values}, colourLimits);
    plot.x.ticks = atCellCentres(ticksShowing(step.dvac));
    plot.y.ticks = atCellCentres(ticksShowing(step.dvar));
    return plot;
}

}  // namespace brevak::features
