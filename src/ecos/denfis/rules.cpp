#include "ecos/denfis/rules.h"

#include "ecos/denfis/inference.h"
#include "platform/numeric/available_memory.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/ordering.h"

namespace brevak::ecos {
namespace {

void addPremise(DenfisModel& model, const arma::rowvec& centre) {
    model.Rm0.insert_rows(model.rn, centre);
    model.Rm.insert_rows(model.rn, centre);
    model.Ra.insert_rows(model.rn, model.Ra0 * arma::ones(1, model.Ine));
    model.Sigma.insert_rows(model.rn, model.Sigma0 * arma::ones(1, model.Ine));
    model.Forget = arma::join_rows(model.Forget, arma::rowvec{model.ForgetFact});
    ++model.rn;
}

/// The bytes of one rule's matrix P: (inputs + 1)^2 values.
double ruleBytes(const DenfisModel& model) {
    const auto order = static_cast<double>(model.Ine + 1);
    return static_cast<double>(sizeof(double)) * order * order;
}

/// Fits the next rule on every sample closer than Dthr and the next one, and on at least MinNumS.
void denfis1_LinearFun(DenfisModel& model, Progress& progress) {
    arma::vec distances;
    denfisDistances(model.Input, model.Rm.row(model.Fun.size()), distances);
    const auto wanted =
        std::max(static_cast<arma::uword>(std::ceil(model.MinNumS)), arma::accu(distances < model.Dthr) + 1);
    const arma::uvec taken = smallestFirst(distances, std::min(wanted, model.Nd));

    const arma::mat design = arma::join_rows(arma::ones(taken.n_elem), model.Input.rows(taken));
    arma::mat normal;
    largeCall(static_cast<double>(design.n_elem) * static_cast<double>(design.n_cols), progress,
              [&] { normal = design.t() * design; });
    model.P.push_back(invOrPinv(normal, progress));
    const arma::mat& inverse = model.P.back();
    model.Fun.push_back(inverse * (design.t() * model.Teach(taken)));
}

void updateFunction(DenfisModel& model, arma::uword rule, arma::uword sample, double weight) {
    const arma::vec x = arma::join_cols(arma::ones(1), model.Input.row(sample).t());
    // The rule's own numbers, changed in place.
    arma::mat p = model.P.item(rule);
    const arma::vec gain = weight * p * x;
    const arma::rowvec xp = x.t() * p;
    p = (p - gain * xp / (model.ForgetFact + weight * arma::dot(xp, x))) / model.ForgetFact;
    arma::vec function = model.Fun.item(rule);
    function += weight * p * x * (model.Teach(sample) - arma::dot(x, function));
}

}  // namespace

void denfis1_partition(DenfisModel& model, Steps& steps) {
    addPremise(model, model.Input.row(0));
    arma::rowvec point;
    arma::vec distances;
    steps.advance();
    for (arma::uword sample = 1; sample < model.Nd; ++sample) {
        steps.advance();
        point = model.Input.row(sample);
        denfisDistances(model.Rm0, point, distances);
        if (minimum(distances).value > model.Dthr) addPremise(model, point);
    }
    // Each rule keeps its P; the fit of the last one holds its normal matrix, the inverse and, should that
    // be singular, the two factors of a pseudo-inverse beside them.
    requireMemory(ruleBytes(model) * static_cast<double>(model.rn + 3));
    // The lists hold a pointer a rule, which they move as they grow; room for all at once spares only those
    // moves.
    model.P.reserve(model.rn);
    model.Fun.reserve(model.rn);
    const double stepsPerRule = static_cast<double>(model.Nd) / static_cast<double>(model.rn);
    while (model.Fun.size() < model.rn) {
        steps.advance(stepsPerRule);
        denfis1_LinearFun(model, steps.progress());
    }
}

void evolveRules(DenfisModel& model, arma::uword sample) {
    arma::vec distances;
    denfisDistances(model.Rm0, model.Input.row(sample), distances);
    const Extreme nearest = minimum(distances);
    const double weight = std::max(1 - nearest.value, 0.0);
    if (nearest.value > model.Dthr) {
        // Asking costs more than a small rule does.
        constexpr double askedFrom = 1 << 24;
        if (ruleBytes(model) >= askedFrom) requireMemory(ruleBytes(model));
        addPremise(model, model.Input.row(sample));
        model.P.push_back(model.P[nearest.index]);
        model.Fun.push_back(model.Fun[nearest.index]);
        return updateFunction(model, model.rn - 1, sample, weight);
    }
    for (arma::uword rule = 0; rule < model.rn; ++rule) {
        if (distances[rule] <= model.Dthr) updateFunction(model, rule, sample, weight);
    }
}

}  // namespace brevak::ecos
