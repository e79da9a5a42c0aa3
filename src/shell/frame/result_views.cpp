#include "shell/frame/result_views.h"

#include "platform/text/numbers.h"
#include "shell/data/samples.h"

namespace brevak {
namespace {

Plot labelled(std::string x, std::string y, std::vector<PlotItem> items) {
    return {.x = {std::move(x)}, .y = {std::move(y)}, .items = std::move(items)};
}

Texts cellCounts(const arma::mat& counts) {
    // Beyond this no count can be read anyway, and a text for every zero would cost gigabytes.
    constexpr arma::uword mostClassesWithZeros = 200;
    const bool withZeros = counts.n_rows <= mostClassesWithZeros;

    Texts texts{.fontSize = 9, .bold = true, .centred = true};
    std::vector<double> x;
    std::vector<double> y;
    for (arma::uword predicted = 0; predicted < counts.n_cols; ++predicted) {
        for (arma::uword actual = 0; actual < counts.n_rows; ++actual) {
            if (!withZeros && counts(actual, predicted) == 0) continue;
            x.push_back(static_cast<double>(actual) + 0.5);
            y.push_back(static_cast<double>(counts.n_cols - predicted) - 0.5);
            texts.texts.push_back(num2str(counts(actual, predicted)));
        }
    }
    texts.x = x;
    texts.y = y;
    return texts;
}

}  // namespace

Plot blankView() {
    return {.x = {.ticks = Ticks{}}, .y = {.ticks = Ticks{}}};
}

Plot lastColumnView(const arma::mat& data) {
    const arma::vec column = targetsOf(data);
    Plot plot = labelled("Samples", "Output / Last Column", {Line{.y = column}});
    plot.y.limits = widenedRange(column);
    return plot;
}

namespace {

/// The same in every view, so that the legend reads alike after a training, a test and a recall.
Line actualOutputs(const arma::vec& outputs) {
    return {.y = outputs, .colour = colours::blue, .width = 1, .name = "Actual Output"};
}

}  // namespace

Plot outputsView(const arma::vec& targets, const arma::vec& outputs) {
    return labelled(
        "Sample", "Value",
        {Markers{.y = targets, .colour = colours::red, .symbol = Symbol::Point, .name = "Desired Output"},
         actualOutputs(outputs)});
}

Plot errorsView(const arma::vec& errors) {
    return labelled("Sample", "Error",
                    {Line{.y = errors, .colour = colours::magenta, .width = 1, .name = "Error"}});
}

Plot errorLogView(const arma::vec& errorlog) {
    return labelled("Iteration", "Error", {Line{.y = errorlog, .colour = colours::red, .name = "Error"}});
}

Plot recalledValuesView(const arma::vec& outputs) {
    return labelled("Sample", "Value", {actualOutputs(outputs)});
}

Plot recalledClassesView(const arma::vec& classes, arma::uword noclass) {
    Plot plot = labelled("Samples", "Classes", {Bars{.heights = classes, .width = 1}});
    plot.x.limits = Range{0, static_cast<double>(classes.n_elem)};
    plot.y.ticks = Ticks::numbered(noclass);
    return plot;
}

Plot confusionGrid(const arma::mat& counts) {
    Plot plot = labelled("Actual Class", "Predicted Class", {cellCounts(counts)});
    plot.x.limits = plot.y.limits = Range{0, static_cast<double>(counts.n_rows)};
    plot.x.ticks = plot.y.ticks = Ticks::numbered(counts.n_rows, 0.5);
    std::ranges::reverse(plot.y.ticks->labels);
    plot.x.opposite = true;
    plot.equalScales = true;
    return plot;
}

Plot classAccuracyBars(const arma::mat& counts) {
    Plot plot =
        labelled("Class", "Accuracy %", {Bars{.heights = 100 * counts.diag() / arma::sum(counts, 1)}});
    plot.x.ticks = Ticks::numbered(counts.n_rows);
    return plot;
}

}  // namespace brevak
