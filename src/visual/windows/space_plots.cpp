#include "visual/windows/space_plots.h"

#include <fmt/format.h>

#include "platform/numeric/refusal.h"
#include "shell/data/samples.h"

namespace brevak::visual {
namespace {

arma::vec variableOf(const arma::mat& data, arma::uword number) {
    if (number > data.n_cols) throw Refusal(fmt::format("The dataset has no variable {}.", number));
    return data.col(number - 1);
}

}  // namespace

std::vector<Colour> scatterColours(const std::vector<LabelGroup>& classes) {
    using namespace colours;
    constexpr std::array fixed{red, blue, green, cyan, magenta, yellow, black};
    if (classes.size() <= fixed.size()) return {fixed.begin(), fixed.begin() + classes.size()};
    std::vector<double> labels;
    labels.reserve(classes.size());
    for (const LabelGroup& group : classes) labels.push_back(group.label);
    const LabelColours colourOf(labels);
    std::vector<Colour> colours;
    colours.reserve(classes.size());
    for (const double label : labels) colours.push_back(colourOf(label));
    return colours;
}

Plot emptySpacePlot() {
    return {.x = {.grid = true}, .y = {.grid = true}, .z = {.grid = true}, .view = View{}};
}

Plot scatterPlot(const arma::mat& data, const AxisVariables& variables, bool byClass) {
    constexpr double markerArea = 20;
    const double size = markerSizeForArea(markerArea);
    const arma::vec x = variableOf(data, variables[0]);
    const arma::vec y = variableOf(data, variables[1]);
    const arma::vec z = variableOf(data, variables[2]);

    Plot plot = emptySpacePlot();
    plot.x.label = fmt::format("X Axis: Variable {}", variables[0]);
    plot.y.label = fmt::format("Y Axis: Variable {}", variables[1]);
    plot.z.label = fmt::format("Z Axis: Variable {}", variables[2]);
    if (byClass) {
        const std::vector<LabelGroup> classes = groupByLabel(targetsOf(data));
        const std::vector<Colour> colours = scatterColours(classes);
        for (std::size_t i = 0; i < classes.size(); ++i) {
            const arma::uvec& rows = classes[i].rows;
            const Colour colour = colours[i];
            plot.add(Markers{.x = x(rows), .y = y(rows), .z = z(rows), .colour = colour, .size = size});
        }
    } else {
        plot.add(Markers{.x = x, .y = y, .z = z, .size = size});
    }
    plot.add(Texts{.x = x, .y = y, .z = z, .visible = false});
    return plot;
}

Plot surfacePlot(const arma::mat& values) {
    Plot plot = emptySpacePlot();
    plot.x.label = "Sample";
    plot.y.label = "Variable";
    plot.z.label = "Value";
    plot.y.ticks = Ticks::numbered(values.n_cols);
    plot.colourBar = Axis{};
    plot.colourBarBelow = true;
    plot.add(Surface{.z = values.t()});
    return plot;
}

}  // namespace brevak::visual
