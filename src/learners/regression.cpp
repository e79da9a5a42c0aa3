#include "learners/regression.h"

#include <fmt/format.h>

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "platform/text/shown_text.h"
#include "shell/data/samples.h"

namespace brevak::learners {
namespace {

constexpr double scaledLowest = 2;
constexpr double scaledHighest = 6;

void requireInputs(arma::uword given, arma::uword expected) {
    if (given == expected) return;
    throw Refusal(fmt::format("The dataset has {} inputs, the model {}.", given, expected));
}

arma::mat designMatrix(const arma::mat& inputs) {
    return arma::join_rows(arma::ones(inputs.n_rows), inputs);
}

arma::vec rescaled(const arma::vec& values, double lowest, double highest, double newLowest,
                   double newHighest) {
    return newLowest + (values - lowest) * (newHighest - newLowest) / (highest - lowest);
}

arma::mat logInputs(const arma::mat& data, const LogRegModel& model, Progress& progress) {
    arma::mat inputs = inputsOf(data);
    requireInputs(inputs.n_cols, model.Mini.n_elem);
    for (arma::uword i = 0; i < inputs.n_cols; ++i) {
        progress.pulse();
        inputs.col(i) = arma::log(
            rescaled(inputs.col(i), model.Mini(i), model.Maxi(i), model.MinInput(i), model.MaxInput(i)));
    }
    return inputs;
}

}  // namespace

MlrCoefficients mlrfit(const arma::mat& inputs, const arma::mat& targets, Progress& progress) {
    const arma::mat design = designMatrix(inputs);
    progress.pulse();
    return mldivide(design, targets, progress);
}

arma::mat mlrout(const MlrCoefficients& coefficients, const arma::mat& inputs) {
    if (coefficients.is_empty()) throw Refusal("There is no model.");
    requireInputs(inputs.n_cols, coefficients.n_rows - 1);
    return designMatrix(inputs) * coefficients;
}

std::string mlrformula(const MlrCoefficients& coefficients) {
    ShownText text("Formula: Output = " + num2str(coefficients(0, 0)));
    text.addTerms(1, coefficients.n_rows,
                  [&](std::size_t i) { return fmt::format("+ {}*X{}", num2str(coefficients(i, 0)), i); });
    return text.finish();
}

std::string mlrclassformula(const MlrCoefficients& coefficients) {
    ShownText text;
    text.addLines(
        coefficients.n_cols, coefficients.n_rows - 1, "output",
        [&](std::size_t output) {
            return fmt::format("Output {} = {}", output + 1, num2str(coefficients(0, output)));
        },
        [&](std::size_t output, std::size_t i) {
            return fmt::format("+ ({}*X{}) ", num2str(coefficients(i, output)), i);
        });
    return text.finish();
}

LogRegModel logres1(const arma::mat& data, Progress& progress) {
    const arma::mat inputs = inputsOf(data);
    const arma::vec targets = targetsOf(data);
    if (inputs.is_empty()) throw Refusal("The dataset has no inputs.");
    progress.pulse();  // the steps over large data take a while each

    LogRegModel model{.MaxInput = arma::rowvec(inputs.n_cols, arma::fill::value(scaledHighest)),
                      .MinInput = arma::rowvec(inputs.n_cols, arma::fill::value(scaledLowest)),
                      .MaxTeach = scaledHighest,
                      .MinTeach = scaledLowest,
                      .Maxi = columnMaxima(inputs),
                      .Mini = columnMinima(inputs),
                      .Maxt = maximum(targets).value,
                      .Mint = minimum(targets).value};
    progress.pulse();
    model.LogB = mlrfit(logInputs(data, model, progress),
                        arma::log(rescaled(targets, model.Mint, model.Maxt, model.MinTeach, model.MaxTeach)),
                        progress);
    model = logres1s(data, std::move(model), progress);
    model.Nume = "logres1";
    return model;
}

LogRegModel logres1s(const arma::mat& data, LogRegModel model, Progress& progress) {
    const arma::mat logs = logInputs(data, model, progress);
    progress.pulse();
    const arma::vec scaled = arma::exp(mlrout(model.LogB, logs));
    model.Nume = "logres1s";
    model.Out = rescaled(scaled, model.MinTeach, model.MaxTeach, model.Mint, model.Maxt);
    model.Errs = model.Out - targetsOf(data);
    model.MAE = mae(model.Errs);
    model.RMSE = rmse(model.Errs);
    return model;
}

std::string powerLawFormula(const LogRegModel& model) {
    ShownText text(fmt::format("Formula: Output = {} ", num2str(std::exp(model.LogB(0)))));
    text.addTerms(1, model.LogB.n_elem,
                  [&](std::size_t i) { return fmt::format("* ( X{}^{} ) ", i, num2str(model.LogB[i])); });
    return text.finish();
}

}  // namespace brevak::learners
