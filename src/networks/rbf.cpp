#include "networks/rbf.h"

#include <cmath>

#include "networks/distances.h"
#include "platform/neural/consist.h"
#include "platform/neural/enum_names.h"
#include "platform/numeric/refusal.h"

namespace brevak::networks {
namespace {

const EnumNames<BasisFunction> basisFunctions{"gaussian", "tps", "r4logr"};
const EnumNames<RbfOutput> rbfOutputs{"linear", "neuroscale"};

arma::SizeMat widthsSize(BasisFunction function, arma::uword nhidden) {
    return function == BasisFunction::Gaussian ? arma::size(1, nhidden) : arma::size(0, 0);
}

arma::uword weightCount(BasisFunction function, arma::uword nin, arma::uword nhidden, arma::uword nout) {
    return nin * nhidden + widthsSize(function, nhidden).n_cols + (nhidden + 1) * nout;
}

}  // namespace

RbfNetwork rbf(arma::uword nin, arma::uword nhidden, arma::uword nout, std::string_view rbfunc,
               Random& random, std::string_view outfunc, const std::optional<WeightPrior>& prior,
               const std::optional<arma::mat>& beta) {
    RbfNetwork net{.nin = nin, .nhidden = nhidden, .nout = nout, .beta = beta};
    net.actfn = basisFunctions.parse(rbfunc, "Undefined activation function.");
    net.outfn = rbfOutputs.parse(outfunc, "Undefined output function.");
    net.nwts = weightCount(net.actfn, nin, nhidden, nout);
    if (prior) prior->applyTo(net);

    net = rbfunpak(net, random.normalMatrix(net.nwts, 1));
    net.wi.ones();
    if (net.outfn == RbfOutput::Neuroscale) net.mask = rbfprior(rbfunc, nin, nhidden, nout);
    return net;
}

arma::vec rbfprior(std::string_view rbfunc, arma::uword nin, arma::uword nhidden, arma::uword nout) {
    const BasisFunction function = basisFunctions.parse(rbfunc, "Undefined activation function");
    arma::vec mask(weightCount(function, nin, nhidden, nout), arma::fill::zeros);
    mask.tail((nhidden + 1) * nout).ones();
    return mask;
}

WeightPrior rbfprior(std::string_view rbfunc, arma::uword nin, arma::uword nhidden, arma::uword nout,
                     double aw2, double ab2) {
    const arma::vec outputLayer = rbfprior(rbfunc, nin, nhidden, nout);
    arma::vec biases(outputLayer.n_elem, arma::fill::zeros);
    biases.tail(nout).ones();
    return {{aw2, ab2}, arma::join_rows(outputLayer - biases, biases)};
}

void checkModel(const RbfNetwork& net) {
    if (const std::string problem = consist(net, "rbf"); !problem.empty()) throw Misfit(problem);
    stored::checkSizes(net);
    const arma::SizeMat widths = widthsSize(net.actfn, net.nhidden);
    checkFinite("c", net.c);
    checkWeights("wi", net.wi, widths.n_rows, widths.n_cols);
    checkFinite("w2", net.w2);
    checkFinite("b2", net.b2);
    if (net.nwts != weightCount(net.actfn, net.nin, net.nhidden, net.nout)) {
        throw Misfit("the field nwts is not the number of weights");
    }
    if (net.mask) checkFinite("mask", *net.mask);
}

arma::vec rbfpak(const RbfNetwork& net) {
    requireConsistent(net, "rbf");
    return arma::join_cols(arma::vectorise(net.c), arma::vectorise(net.wi), arma::vectorise(net.w2),
                           net.b2.t());
}

RbfNetwork rbfunpak(RbfNetwork net, const arma::vec& w) {
    requireConsistent(net, "rbf");
    if (w.n_elem != net.nwts) throw Refusal("Invalid length of weight vector");
    const arma::SizeMat widths = widthsSize(net.actfn, net.nhidden);
    WeightReader reader(w);
    net.c = reader.take(net.nhidden, net.nin);
    net.wi = reader.take(widths.n_rows, widths.n_cols);
    net.w2 = reader.take(net.nhidden, net.nout);
    net.b2 = reader.take(1, net.nout);
    return net;
}

arma::vec netpak(const RbfNetwork& net) {
    return markedWeights(rbfpak(net), net.mask);
}

RbfNetwork netunpak(const RbfNetwork& net, const arma::vec& w) {
    return rbfunpak(net, withMarkedWeights(rbfpak(net), net.mask, w));
}

arma::mat hiddenActivations(const RbfNetwork& net, const arma::mat& x) {
    requireConsistent(net, "rbf", x);
    arma::mat d2 = dist2(x, net.c);
    if (net.actfn == BasisFunction::Gaussian) return gaussianKernel(std::move(d2), net.wi);

    const bool squared = net.actfn == BasisFunction::R4LogR;
    d2.transform([&](double d) { return d == 0 ? 0 : (squared ? d * d : d) * std::log(d); });
    return d2;
}

arma::mat rbffwd(const RbfNetwork& net, const arma::mat& x) {
    arma::mat outputs = hiddenActivations(net, x) * net.w2;
    outputs.each_row() += net.b2;
    return outputs;
}

}  // namespace brevak::networks

namespace brevak {

Wanted Stored<networks::BasisFunction>::wanted() {
    return networks::basisFunctions.wanted();
}

Value Stored<networks::BasisFunction>::write(networks::BasisFunction function) {
    return networks::basisFunctions.write(function);
}

networks::BasisFunction Stored<networks::BasisFunction>::read(const Value& value) {
    return networks::basisFunctions.read(value, "Unknown activation function ");
}

Wanted Stored<networks::RbfOutput>::wanted() {
    return networks::rbfOutputs.wanted();
}

Value Stored<networks::RbfOutput>::write(networks::RbfOutput output) {
    return networks::rbfOutputs.write(output);
}

networks::RbfOutput Stored<networks::RbfOutput>::read(const Value& value) {
    return networks::rbfOutputs.read(value, "Unknown output function ");
}

}  // namespace brevak
