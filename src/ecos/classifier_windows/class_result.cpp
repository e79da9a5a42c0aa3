#include "ecos/classifier_windows/class_result.h"

#include "ecos/classifiers/rules.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"
#include "shell/frame/result_views.h"

namespace brevak::ecos {
namespace {

/// A tick per class while that is legible, so that none falls between two classes.
std::optional<Ticks> classTicks(double lowest, double highest) {
    constexpr double mostTicks = 16;
    if (lowest < 1 || highest > mostTicks) return std::nullopt;
    return Ticks::numbered(static_cast<arma::uword>(highest));
}

Plot outputsOf(const ClassResult& result) {
    const arma::vec both = arma::join_cols(result.predicted, result.desired);
    const double lowest = minimum(both).value;
    const double highest = maximum(both).value;
    const double leeway = (highest - lowest) / 100 * 5 + 0.1;
    return {.x = {.label = "Sample", .limits = Range{0, static_cast<double>(result.predicted.n_elem)}},
            .y = {.label = "Desird/Actual Output",
                  .limits = Range{lowest - leeway, highest + leeway},
                  .ticks = classTicks(lowest, highest)},
            .items = {Line{.y = result.predicted, .colour = colours::green, .name = "Actual"},
                      Line{.y = result.desired,
                           .colour = colours::blue,
                           .style = LineStyle::Dashed,
                           .name = "Desired"}}};
}

Plot barsPerClass(const arma::rowvec& values, const std::string& label) {
    return {.x = {.label = "Class", .limits = Range{0.4, static_cast<double>(values.n_elem) + 0.6}},
            .y = {.label = label},
            .items = {Bars{.heights = values.t()}}};
}

Plot accuracyOf(const ClassResult& result) {
    Plot plot = barsPerClass(result.summary().percent, "% Correct");
    plot.title = "Accuracy";
    plot.x.grid = plot.y.grid = true;
    return plot;
}

std::vector<std::string> asTexts(const arma::mat& numbers) {
    std::vector<std::string> texts;
    for (const double number : numbers) texts.push_back(num2str(number));
    return texts;
}

Plot dataOf(const ClassResult& result, NumberLabels labels) {
    const double size = markerSizeForArea(30);
    const auto colourOf = [&](double number) {
        return classColour(number - 1, static_cast<double>(result.classes.size()));
    };
    const bool flat = result.inputs.n_cols == 1;
    const arma::vec x = result.inputs.col(0);
    const arma::vec y =
        flat ? arma::regspace(1, static_cast<double>(x.n_elem)) : arma::vec(result.inputs.col(1));

    Plot plot{.title = "Data", .x = {.label = "Variable 1"}, .y = {.label = "Variable 2"}};
    for (const double number : arma::unique(result.desired).eval()) {
        const arma::uvec rows = arma::find(result.desired == number);
        plot.add(Markers{.x = x(rows), .y = y(rows), .colour = colourOf(number), .size = size});
    }
    if (flat) return plot;
    plot.add(Texts{.x = x, .y = y, .visible = labels.samples});
    for (std::size_t own = 0; own < result.classes.size(); ++own) {
        const ClassResult::Nodes& nodes = result.classes[own];
        if (nodes.centres.is_empty()) continue;
        const Markers squares{.x = nodes.centres.col(0),
                              .y = nodes.centres.col(1),
                              .colour = colourOf(static_cast<double>(own + 1)),
                              .symbol = Symbol::Square,
                              .size = size,
                              .filled = true};
        plot.add(squares);
        plot.add(Texts{.x = squares.x,
                       .y = squares.y,
                       .texts = asTexts(nodes.order),
                       .bold = true,
                       .visible = labels.centres});
    }
    return plot;
}

Plot radiiOf(const ClassResult& result) {
    arma::mat radii(result.classes.size(),
                    std::max<arma::uword>(static_cast<arma::uword>(result.summary().nodes.max()), 1),
                    arma::fill::zeros);
    for (std::size_t own = 0; own < result.classes.size(); ++own) {
        const arma::vec& values = result.classes[own].radii;
        radii.row(own).head(values.n_elem) = values.t();
    }
    return {.title = "RN Radii",
            .x = {.label = "RNs"},
            .y = {.label = "Radii"},
            .items = {Bars{.heights = radii}}};
}

Plot confusionOf(const ClassResult& result) {
    constexpr std::size_t mostShown = 16;
    const std::size_t count = result.classes.size();
    if (count > mostShown) return {};
    arma::mat counts(count, count, arma::fill::zeros);
    for (arma::uword sample = 0; sample < result.desired.n_elem; ++sample) {
        const double desired = result.desired[sample];
        const double predicted = result.predicted(sample);
        if (!(std::min(desired, predicted) >= 1 &&
              std::max(desired, predicted) <= static_cast<double>(count))) {
            throw Refusal("The data hold a class that the network does not have.");
        }
        ++counts(static_cast<arma::uword>(desired) - 1, static_cast<arma::uword>(predicted) - 1);
    }
    Plot plot = confusionGrid(counts);
    for (std::size_t edge = 1; edge < count; ++edge) {
        const arma::vec across{0, static_cast<double>(count)};
        const arma::vec at(2, arma::fill::value(static_cast<double>(edge)));
        plot.add(Line{.x = across, .y = at, .colour = colours::grey, .style = LineStyle::Dotted, .width = 1});
        plot.add(Line{.x = at, .y = across, .colour = colours::grey, .style = LineStyle::Dotted, .width = 1});
    }
    return plot;
}

}  // namespace

ResultSummary ClassResult::summary() const {
    ResultSummary summary{arma::rowvec(classes.size()), arma::rowvec(classes.size())};
    const bool flawless = arma::all(desired == predicted);
    for (std::size_t own = 0; own < classes.size(); ++own) {
        const auto number = static_cast<double>(own + 1);
        const auto correct = static_cast<double>(arma::accu(desired == number && predicted == number));
        summary.nodes[own] = static_cast<double>(classes[own].radii.n_elem);
        summary.percent[own] =
            flawless ? 100 : correct / static_cast<double>(arma::accu(desired == number)) * 100;
    }
    return summary;
}

ClassResult resultOf(const EcfNetwork& network) {
    ClassResult result{
        .inputs = network.Input, .desired = network.Teach, .predicted = network.predictedClasses()};
    for (const EcfNodeSet& set : network.w)
        result.classes.push_back({convertcentres(network, set), *set.r, *set.order});
    return result;
}

ClassResult resultOf(const EcmcNetwork& network) {
    ClassResult result{
        .inputs = network.Input, .desired = network.Teach, .predicted = network.predictedClasses()};
    for (const EcmcNodeSet& set : network.w) result.classes.push_back({set.w, set.r, set.order});
    return result;
}

ClassResult resultOf(const EcmcResult& test, const EcmcNetwork& network) {
    return {resultOf(network).classes, test.Input, test.Teach, test.predictedClasses()};
}

ClassResult resultOf(const LooResult& validation, const arma::mat& data) {
    return {std::vector<ClassResult::Nodes>(validation.NumC), inputsOf(data), validation.Teach,
            validation.predicted};
}

Plot classView(const ClassResult& result, ClassView view, NumberLabels labels) {
    switch (view) {
        case ClassView::Outputs: return outputsOf(result);
        case ClassView::Accuracy: return accuracyOf(result);
        case ClassView::NodeCounts: return barsPerClass(result.summary().nodes, "Number of RNs");
        case ClassView::Data: return dataOf(result, labels);
        case ClassView::Radii: return radiiOf(result);
        case ClassView::Confusion: return confusionOf(result);
    }
    return {};
}

}  // namespace brevak::ecos
