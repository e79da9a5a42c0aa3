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

arma::vec rescaled(const arma::vec& values, double lowest, double highest, double newLowest,
                   double newHighest) {
    return newLowest + (values - lowest) * (newHighest - newLowest) / (highest - lowest);
}

/// A logarithm and its scaling cost about as much as this many multiply-adds of a product: 16 million of them
/// took 0.11 s on one core, on which a 1000 x 1000 product took 45 ms.
constexpr double multiplyAddsPerLogarithm = 150;

/// The extremes of each input, as the training found them.
struct ColumnRanges {
    arma::rowvec highest, lowest;
};

/// The design of the law's least squares: a column of ones, then the logarithm of each scaled input. Its
/// columns are made on the free cores, each the same whatever the count. Where `found` is given, a training
/// finds the extremes of each input into it, in the same pass, while its column is in the cache, and scales
/// by them in place of the model's.
arma::mat logDesign(const arma::mat& inputs, const LogRegModel& model, Progress& progress,
                    ColumnRanges* found = nullptr) {
    if (!found) requireInputs(inputs.n_cols, model.Mini.n_elem);
    // Unfilled, as the blocks write each column whole: a fill of 128 MB of fresh pages on the thread of
    // control, for 20,000 x 800, took 14 to 140 ms.
    arma::mat design(inputs.n_rows, inputs.n_cols + 1, arma::fill::none);
    design.col(0).ones();
    inBlocksOfItems(
        inputs.n_cols, static_cast<double>(inputs.n_elem) * multiplyAddsPerLogarithm, 16, progress,
        [&](arma::uword first, arma::uword count) {
            for (arma::uword i = first; i < first + count; ++i) {
                if (found) {
                    const arma::mat one(const_cast<double*>(inputs.colptr(i)), inputs.n_rows, 1, false, true);
                    found->highest[i] = columnMaxima(one)[0];
                    found->lowest[i] = columnMinima(one)[0];
                }
                const double lowest = found ? found->lowest[i] : model.Mini(i);
                const double highest = found ? found->highest[i] : model.Maxi(i);
                design.col(i + 1) =
                    arma::log(rescaled(inputs.col(i), lowest, highest, model.MinInput(i), model.MaxInput(i)));
            }
        });
    return design;
}

/// The law's outputs and, where there are targets, its errors, from its design.
LogRegModel withOutputs(const arma::mat& design, const arma::vec& targets, LogRegModel model,
                        Progress& progress) {
    progress.pulse();
    const arma::vec scaled = arma::exp(times(design, model.LogB, progress));
    model.Nume = "logres1s";
    model.Out = rescaled(scaled, model.MinTeach, model.MaxTeach, model.Mint, model.Maxt);
    model.Errs = model.Out - targets;
    model.MAE = mae(model.Errs);
    model.RMSE = rmse(model.Errs);
    return model;
}

}  // namespace

MlrCoefficients mlrfit(const arma::mat& inputs, const arma::mat& targets, Progress& progress) {
    return mldivideAfterOnes(inputs, targets, progress);
}

arma::mat mlrout(const MlrCoefficients& coefficients, const arma::mat& inputs) {
    if (coefficients.is_empty()) throw Refusal("There is no model.");
    requireInputs(inputs.n_cols, coefficients.n_rows - 1);
    return timesAfterOnes(inputs, coefficients);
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
    return logres1(InputColumns(data), targetsOf(data), progress);
}

LogRegModel logres1(const arma::mat& inputs, const arma::vec& targets, Progress& progress) {
    if (inputs.is_empty()) throw Refusal("The dataset has no inputs.");
    LogRegModel model{.MaxInput = arma::rowvec(inputs.n_cols, arma::fill::value(scaledHighest)),
                      .MinInput = arma::rowvec(inputs.n_cols, arma::fill::value(scaledLowest)),
                      .MaxTeach = scaledHighest,
                      .MinTeach = scaledLowest,
                      .Maxt = maximum(targets).value,
                      .Mint = minimum(targets).value};
    ColumnRanges ranges{arma::rowvec(inputs.n_cols), arma::rowvec(inputs.n_cols)};
    // The outputs come from the design that the law was fitted on.
    const arma::mat design = logDesign(inputs, model, progress, &ranges);
    model.Maxi = std::move(ranges.highest);
    model.Mini = std::move(ranges.lowest);
    progress.pulse();
    model.LogB =
        mldivide(design, arma::log(rescaled(targets, model.Mint, model.Maxt, model.MinTeach, model.MaxTeach)),
                 progress);
    model = withOutputs(design, targets, std::move(model), progress);
    model.Nume = "logres1";
    return model;
}

LogRegModel logres1s(const arma::mat& data, LogRegModel model, Progress& progress) {
    const InputColumns inputs(data);
    const arma::mat design = logDesign(inputs, model, progress);
    return withOutputs(design, targetsOf(data), std::move(model), progress);
}

arma::vec powerLawOutputs(const LogRegModel& model, const arma::mat& inputs, Progress& progress) {
    const arma::mat design = logDesign(inputs, model, progress);
    return withOutputs(design, arma::zeros(inputs.n_rows), model, progress).Out;
}

std::string powerLawFormula(const LogRegModel& model) {
    ShownText text(fmt::format("Formula: Output = {} ", num2str(std::exp(model.LogB(0)))));
    text.addTerms(1, model.LogB.n_elem,
                  [&](std::size_t i) { return fmt::format("* ( X{}^{} ) ", i, num2str(model.LogB[i])); });
    return text.finish();
}

}  // namespace brevak::learners
