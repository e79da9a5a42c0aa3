#include "crossval/accuracy.h"

#include "platform/numeric/measures.h"
#include "platform/numeric/refusal.h"
#include "shell/data/samples.h"

namespace brevak::crossval {
namespace {

double fractionCorrect(const arma::vec& targets, const arma::vec& outputs) {
    return 1 - static_cast<double>(arma::accu(targets != outputs)) / static_cast<double>(outputs.n_elem);
}

double meanClassRate(const arma::vec& targets, const arma::vec& outputs, const CvSession& session) {
    if (!isint(targets)) {
        throw Refusal("Incorrect Output data, Average accuracy only works with classification data");
    }
    const arma::uword classes = session.classes();
    std::vector<double> rates;
    for (arma::uword label = 1; label <= classes; ++label) {
        const arma::uvec members = arma::find(targets == static_cast<double>(label));
        if (!members.is_empty()) rates.push_back(fractionCorrect(targets(members), outputs(members)));
    }
    return arma::accu(arma::vec(rates)) / static_cast<double>(rates.size());
}

}  // namespace

double accuracy(Measure mode, const CvSession& session) {
    const arma::vec targets = session.testTargets();
    const arma::vec& outputs = session.poutput.value();
    switch (mode) {
        case Measure::Overall: return fractionCorrect(targets, outputs);
        case Measure::Average: return meanClassRate(targets, outputs, session);
        case Measure::Rmse: return rmse(outputs - targets);
        case Measure::Ndei: return ndei(outputs - targets, targets);
        case Measure::Mae: return mae(outputs - targets);
    }
    throw Refusal("There is no such measure.");
}

}  // namespace brevak::crossval
