#include "platform/neural/mlp.h"

#include <cmath>

#include "platform/neural/consist.h"
#include "platform/neural/enum_names.h"
#include "platform/neural/mlp_pass.h"
#include "platform/numeric/refusal.h"

namespace brevak {
namespace {

const EnumNames<OutputFunction> outputFunctions{"linear", "logistic", "softmax"};

arma::uword weightCount(const MlpNetwork& net) {
    return (net.nin + 1) * net.nhidden + (net.nhidden + 1) * net.nout;
}

MlpPass passOver(const MlpNetwork& net, const arma::mat& x) {
    MlpPass pass(x);
    pass.forward(net);
    return pass;
}

}  // namespace

Wanted Stored<OutputFunction>::wanted() {
    return outputFunctions.wanted();
}

Value Stored<OutputFunction>::write(OutputFunction function) {
    return outputFunctions.write(function);
}

OutputFunction Stored<OutputFunction>::read(const Value& value) {
    return outputFunctions.read(value, "Unknown activation function ");
}

MlpNetwork mlp(arma::uword nin, arma::uword nhidden, arma::uword nout, std::string_view outfunc,
               Random& random, const std::optional<WeightPrior>& prior, std::optional<double> beta) {
    const auto draw = [&](arma::uword rows, arma::uword columns, arma::uword fanIn) -> arma::mat {
        return random.normalMatrix(rows, columns) / std::sqrt(static_cast<double>(fanIn + 1));
    };
    MlpNetwork net{.nin = nin, .nhidden = nhidden, .nout = nout, .beta = beta};
    net.outfn = outputFunctions.parse(outfunc, "Undefined output function. Exiting.");
    net.nwts = weightCount(net);
    if (prior) prior->applyTo(net);
    net.w1 = draw(nin, nhidden, nin);
    net.b1 = draw(1, nhidden, nin);
    net.w2 = draw(nhidden, nout, nhidden);
    net.b2 = draw(1, nout, nhidden);
    return net;
}

void checkModel(const MlpNetwork& net) {
    if (const std::string problem = consist(net, "mlp"); !problem.empty()) throw Misfit(problem);
    stored::checkSizes(net);
    checkFinite("w1", net.w1);
    checkFinite("b1", net.b1);
    checkFinite("w2", net.w2);
    checkFinite("b2", net.b2);
    if (net.nwts != weightCount(net)) throw Misfit("the field nwts is not the number of weights");
    if (net.alpha) checkWeights("alpha", *net.alpha, net.index ? net.index->n_cols : 1, 1);
    if (net.index) checkFinite("index", *net.index);
    if (net.mask) checkFinite("mask", *net.mask);
}

arma::mat mlpfwd(const MlpNetwork& net, const arma::mat& x) {
    return passOver(net, x).outputs();
}

double mlperr(const MlpNetwork& net, const arma::mat& x, const arma::mat& t) {
    return passOver(net, x).error(net, t);
}

arma::vec mlpgrad(const MlpNetwork& net, const arma::mat& x, const arma::mat& t) {
    return passOver(net, x).gradient(net, t);
}

arma::vec mlppak(const MlpNetwork& net) {
    requireConsistent(net, "mlp");
    return arma::join_cols(arma::vectorise(net.w1), net.b1.t(), arma::vectorise(net.w2), net.b2.t());
}

MlpNetwork mlpunpak(MlpNetwork net, const arma::vec& w) {
    requireConsistent(net, "mlp");
    if (w.n_elem != net.nwts) throw Refusal("Invalid weight vector length");
    WeightReader reader(w);
    net.w1 = reader.take(net.nin, net.nhidden);
    net.b1 = reader.take(1, net.nhidden);
    net.w2 = reader.take(net.nhidden, net.nout);
    net.b2 = reader.take(1, net.nout);
    return net;
}

arma::vec netpak(const MlpNetwork& net) {
    return markedWeights(mlppak(net), net.mask);
}

MlpNetwork netunpak(const MlpNetwork& net, const arma::vec& w) {
    return mlpunpak(net, withMarkedWeights(mlppak(net), net.mask, w));
}

}  // namespace brevak
