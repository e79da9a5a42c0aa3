#include "projection/windows/plots.h"

#include "platform/numeric/ordering.h"
#include "platform/text/numbers.h"
#include "shell/data/label_groups.h"
#include "shell/data/samples.h"

namespace brevak::projection {
namespace {

constexpr double sampleNumberSize = 12;

struct ColouredRows {
    arma::uvec rows;
    Colour colour;
};

std::vector<ColouredRows> colouredByClass(arma::vec labels) {
    labels.transform(
        [](double label) { return std::isfinite(label) && isint(label) ? label : arma::datum::nan; });
    const LabelColours colourOf(arma::conv_to<std::vector<double>>::from(labels));
    std::vector<ColouredRows> series;
    for (const auto& [label, rows] : groupByLabel(labels)) series.push_back({rows, colourOf(label)});
    return series;
}

Plot barPlot(const arma::vec& heights, Colour colour, std::string xLabel, std::string yLabel) {
    Plot plot{.x = {.label = std::move(xLabel)}, .y = {.label = std::move(yLabel), .grid = true}};
    plot.add(Bars{.heights = heights, .colours = {colour}});
    return plot;
}

}  // namespace

Plot scatterPlot(const arma::vec& x, const arma::vec& y, const ScatterStyle& style) {
    const auto series =
        style.labels.is_empty()
            ? std::vector<ColouredRows>{{arma::regspace<arma::uvec>(0, x.n_elem - 1), colours::standard}}
            : colouredByClass(style.labels);
    Plot plot{.x = {.ticks = Ticks{}}, .y = {.ticks = Ticks{}}};
    for (const auto& [rows, colour] : series) {
        plot.add(Markers{.x = x(rows),
                         .y = y(rows),
                         .colour = colour,
                         .symbol = style.marker.symbol,
                         .size = markerSizeForArea(style.marker.area),
                         .filled = style.marker.filled});
    }
    plot.add(Texts{.x = x, .y = y, .texts = alignedCount(x.n_elem), .fontSize = sampleNumberSize});
    return plot;
}

Plot variancePlot(const arma::vec& eigval) {
    Plot plot = barPlot(100 * eigval / arma::accu(eigval), colours::red, "Principle Components",
                        "% Variance Captured");
    plot.x.limits = Range{0, static_cast<double>(eigval.n_elem + 2)};
    plot.x.ticks = Ticks::numbered(eigval.n_elem + 2);
    return plot;
}

Plot discriminantValuePlot(const arma::vec& eigval) {
    Plot plot = barPlot(eigval, colours::red, "Discriminant Vectors", "Eigen Values");
    plot.x.limits = Range{0, static_cast<double>(eigval.n_elem + 1)};
    plot.x.ticks = Ticks::numbered(eigval.n_elem);
    return plot;
}

Plot weightsPlot(const arma::vec& weights, arma::uword number) {
    return barPlot(weights, colours::green, "Principle Component No." + std::to_string(number), "Weights");
}

Plot weightsInvitation() {
    return {.x = {.label = "Move the slider to see a vector's weights", .ticks = Ticks{}},
            .y = {.label = "Weights", .ticks = Ticks{}}};
}

}  // namespace brevak::projection
