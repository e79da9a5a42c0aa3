#include "platform/neural/mlp_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/neural/consist.h"
#include "platform/neural/vectorised.h"

namespace brevak {
namespace {

using Limits = std::numeric_limits<double>;

double logistic(double sum) {
    return 1 / (1 + std::exp(-sum));
}

void applySoftmax(arma::mat& sums) {
    // Within these limits a row's total neither overflows nor vanishes.
    const double lowest = std::log(Limits::min());
    const double highest = std::log(Limits::max()) - std::log(static_cast<double>(sums.n_cols));
    for (double& sum : sums) sum = std::clamp(sum, lowest, highest);
    applyExp(sums);
    const arma::vec totals = arma::clamp(arma::sum(sums, 1), 0.0, Limits::max());
    sums.each_col() /= totals;
}

double logisticCrossEntropy(const arma::mat& sums, const arma::mat& t) {
    // Within these limits an output is neither 0 nor 1.
    const double lowest = std::log(Limits::min());
    const double highest = -std::log(Limits::epsilon());
    double error = 0;
    for (arma::uword i = 0; i < t.n_elem; ++i) {
        const double y = logistic(std::clamp(sums[i], lowest, highest));
        if (t[i] != 0) error -= t[i] * std::log(y);
        if (t[i] != 1) error -= (1 - t[i]) * std::log(1 - y);
    }
    return error;
}

double softmaxCrossEntropy(const arma::mat& y, const arma::mat& t) {
    double error = 0;
    for (arma::uword i = 0; i < t.n_elem; ++i) {
        if (t[i] != 0) error -= t[i] * std::log(std::max(y[i], Limits::min()));
    }
    return error;
}

/// The prior's coefficient for each weight.
arma::vec priorCoefficients(const MlpNetwork& net) {
    return net.index.value_or(arma::ones(net.nwts, 1)) * net.alpha.value();
}

/// The whole error, and its gradient over all weights, from their data terms.
double errbayes(const MlpNetwork& net, double dataError) {
    const double priorError =
        net.alpha ? arma::dot(priorCoefficients(net), arma::square(mlppak(net))) / 2 : 0;
    return net.beta.value_or(1) * dataError + priorError;
}

arma::vec gbayes(const MlpNetwork& net, const arma::vec& dataGradient) {
    arma::vec gradient = net.beta.value_or(1) * dataGradient;
    if (net.alpha) gradient += priorCoefficients(net) % mlppak(net);
    return gradient;
}

}  // namespace

void MlpPass::forward(const MlpNetwork& net) {
    requireConsistent(net, "mlp", x_);
    hidden_ = x_ * net.w1;
    applyTanh(hidden_, net.b1);
    sums_ = hidden_ * net.w2;
    sums_.each_row() += net.b2;

    outputs_ = sums_;
    if (net.outfn == OutputFunction::Logistic) outputs_.transform(logistic);
    if (net.outfn == OutputFunction::Softmax) applySoftmax(outputs_);
}

double MlpPass::error(const MlpNetwork& net, const arma::mat& t) const {
    requireConsistent(net, "mlp", x_, t);
    if (net.outfn == OutputFunction::Logistic) return errbayes(net, logisticCrossEntropy(sums_, t));
    if (net.outfn == OutputFunction::Softmax) return errbayes(net, softmaxCrossEntropy(outputs_, t));
    return errbayes(net, arma::accu(arma::square(outputs_ - t)) / 2);
}

arma::vec MlpPass::gradient(const MlpNetwork& net, const arma::mat& t) {
    requireConsistent(net, "mlp", x_, t);
    outputDeltas_ = outputs_ - t;
    hiddenDeltas_ = outputDeltas_ * net.w2.t();
    hiddenDeltas_ %= 1 - arma::square(hidden_);

    MlpNetwork slopes = net;
    slopes.w1 = x_.t() * hiddenDeltas_;
    slopes.b1 = arma::sum(hiddenDeltas_, 0);
    slopes.w2 = hidden_.t() * outputDeltas_;
    slopes.b2 = arma::sum(outputDeltas_, 0);
    return markedWeights(gbayes(net, mlppak(slopes)), net.mask);
}

}  // namespace brevak
