#include "ecos/denfis/scaling.h"

#include "platform/numeric/cputime.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "shell/data/samples.h"

namespace brevak::ecos {
namespace {

double marginOf(double lowest, double highest, double share) {
    return (highest == lowest ? std::abs(highest) : highest - lowest) * share;
}

}  // namespace

void fixRanges(DenfisModel& model, const arma::mat& data) {
    if (data.n_rows == 0 || data.n_cols < 2)
        throw Refusal("The dataset needs samples with inputs and a target.");
    const arma::rowvec lowest = columnMinima(data);
    const arma::rowvec highest = columnMaxima(data);
    model.Ine = data.n_cols - 1;
    model.MaxInput.ones(model.Ine);
    model.MinInput.zeros(model.Ine);
    model.Maxi.set_size(model.Ine);
    model.Mini.set_size(model.Ine);

    std::vector<double> twoValued;
    for (arma::uword i = 0; i < model.Ine; ++i) {
        if (arma::all(data.col(i) == lowest[i] || data.col(i) == highest[i]))
            twoValued.push_back(static_cast<double>(i + 1));
        const double margin = marginOf(lowest[i], highest[i], model.RangeExti);
        model.Maxi[i] = highest[i] + margin;
        model.Mini[i] = lowest[i] - margin;
    }
    model.BinaryV = arma::rowvec(twoValued);

    const double margin = marginOf(lowest.back(), highest.back(), model.RangeExtt);
    model.Maxt = highest.back() + (margin == 0 ? model.RangeExtt : margin);
    model.Mint = lowest.back() - (margin == 0 ? model.RangeExtt : margin);
}

arma::mat scaledInputs(const DenfisModel& model, const arma::mat& inputs, Random& random) {
    if (inputs.n_cols != model.Ine) throw Refusal("The data do not have the model's inputs.");
    arma::mat scaled(arma::size(inputs));
    for (arma::uword i = 0; i < model.Ine; ++i) {
        scaled.col(i) = model.MinInput(i) + (inputs.col(i) - model.Mini(i)) *
                                                (model.MaxInput(i) - model.MinInput(i)) /
                                                (model.Maxi(i) - model.Mini(i));
    }

    constexpr double belowMiddle = 0.5 - 1e-9;  // a constant input lies on the middle, and counts as high
    constexpr double inset = 0.1;
    constexpr double jitter = 0.05;
    for (const double number : model.BinaryV) {
        const auto i = static_cast<arma::uword>(number) - 1;
        for (double& value : scaled.col(i)) {
            const double level = value < belowMiddle ? model.MinInput(i) + inset : model.MaxInput(i) - inset;
            value = level + jitter * (random.rand() - 0.5);
        }
    }
    return scaled;
}

void takeData(DenfisModel& model, const arma::mat& data, Random& random) {
    if (data.is_empty()) throw Refusal("The dataset is empty.");
    model.Input = scaledInputs(model, inputsOf(data), random);
    model.Time0 = cputime();
    model.Nd = data.n_rows;
    model.Nx = data.n_cols;
    model.OriInput = inputsOf(data);
    model.OriTeach = targetsOf(data);
    model.Teach = model.MinTeach + (model.OriTeach.t() - model.Mint) * (model.MaxTeach - model.MinTeach) /
                                       (model.Maxt - model.Mint);
}

arma::rowvec inTargetUnits(const DenfisModel& model, const arma::rowvec& outputs) {
    return model.Mint +
           (outputs - model.MinTeach) * (model.Maxt - model.Mint) / (model.MaxTeach - model.MinTeach);
}

void backScaleRules(DenfisModel& model) {
    const auto width = [&](const arma::mat& scaled) -> arma::mat {
        return (scaled.each_row() % (model.Maxi - model.Mini)).eval().each_row() /
               (model.MaxInput - model.MinInput);
    };
    const auto centre = [&](const arma::mat& scaled) -> arma::mat {
        return width(scaled.each_row() - model.MinInput).each_row() + model.Mini;
    };
    model.OriSigma0 = width(model.Sigma0 * arma::ones(model.rn, model.Ine));
    model.OriSigma = width(model.Sigma);
    model.OriRm0 = centre(model.Rm0);
    model.OriRm = centre(model.Rm);
}

}  // namespace brevak::ecos
