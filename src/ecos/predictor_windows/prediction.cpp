#include "ecos/predictor_windows/prediction.h"

#include "platform/numeric/measures.h"

namespace brevak::ecos {

arma::vec Prediction::sampleNumbers() const {
    return arma::regspace(static_cast<double>(firstSample),
                          static_cast<double>(firstSample + outputs.n_elem - 1));
}

Prediction predictionOf(const arma::vec& outputs, const arma::vec& targets) {
    const arma::vec errors = outputs - targets;
    return {outputs, targets, errors, rmse(errors), ndei(errors, targets)};
}

Plot outputsPlot(const Prediction& prediction) {
    const arma::vec samples = prediction.sampleNumbers();
    return {.x = {.label = "Sample"},
            .y = {.label = "Desird/Actual Output"},
            .items = {Line{.x = samples,
                           .y = prediction.targets,
                           .colour = seriesColour(0),
                           .style = LineStyle::Dotted,
                           .width = 2,
                           .name = "Desired"},
                      Line{.x = samples,
                           .y = prediction.outputs,
                           .colour = seriesColour(1),
                           .width = 1.2,
                           .name = "Actual"}}};
}

Plot errorsPlot(const Prediction& prediction) {
    return {.x = {.label = "Sample"}, .y = {.label = "Abse Error"}, .items = {Line{.y = prediction.errors}}};
}

Plot dataPlot(const Prediction& prediction, bool numberSamples, bool numberCentres) {
    Plot plot{.title = "Data", .x = {.label = "Variable 1"}, .y = {.label = "Variable 2"}};
    const auto addPoints = [&](const arma::mat& points, Markers markers, bool numbered) {
        if (points.n_cols < 2) return;
        markers.x = points.col(0);
        markers.y = points.col(1);
        plot.add(markers);
        plot.add(Texts{.x = markers.x, .y = markers.y, .bold = markers.filled, .visible = numbered});
    };
    addPoints(prediction.inputs, {}, numberSamples);
    addPoints(prediction.centres, {.colour = colours::red, .symbol = Symbol::Square, .filled = true},
              numberCentres);
    return plot;
}

}  // namespace brevak::ecos
