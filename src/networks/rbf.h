#pragma once

#include <armadillo>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/record.h"
#include "platform/neural/consist.h"
#include "platform/neural/weight_vector.h"
#include "platform/numeric/random.h"

// The radial basis function network. Inputs hold one sample per row; inputs of another width throw the
// message of `consist`.

namespace brevak::networks {

/// Of the squared distance d to a centre: exp(-d / (2 width)), d ln(d) and d^2 ln(d). Stored by name:
/// "gaussian", "tps", "r4logr".
enum class BasisFunction { Gaussian, ThinPlateSpline, R4LogR };

/// What the linear outputs are trained to match: targets, or the distances between samples. Stored by name:
/// "linear", "neuroscale".
enum class RbfOutput { Linear, Neuroscale };

struct RbfNetwork {
    std::string type = "rbf";
    arma::uword nin = 0;
    arma::uword nhidden = 0;
    arma::uword nout = 0;
    BasisFunction actfn = BasisFunction::Gaussian;
    RbfOutput outfn = RbfOutput::Linear;
    arma::uword nwts = 0;            ///< number of weights, centres and widths included
    std::optional<arma::vec> alpha;  ///< regularises the output layer
    std::optional<arma::mat> index;  ///< per entry of alpha, a column that marks the weights it governs
    std::optional<arma::mat> beta;   ///< only carried along
    arma::mat c;                     ///< centres, one row per hidden unit
    arma::mat wi;                    ///< a row of squared widths; empty unless the units are Gaussian
    arma::mat w2;                    ///< nhidden x nout
    arma::rowvec b2;                 ///< output biases
    WeightMask mask;

    static void fields(auto& self, auto&& field) {
        field("type", self.type, networkType);
        field("nin", self.nin);
        field("nhidden", self.nhidden);
        field("nout", self.nout);
        field("actfn", self.actfn);
        field("outfn", self.outfn);
        field("nwts", self.nwts);
        // At most a group of weights each, and a precision for each output.
        field("alpha", self.alpha, SizedBy{Size::atMost("nwts"), 1, true});
        field("index", self.index, SizedBy{"nwts", Size::atMost("nwts"), true});
        field("beta", self.beta,
              SizedBy{.rows = 1, .columns = Size::atMost("nout"), .orEmpty = true, .eitherWay = true});
        field("c", self.c, SizedBy{"nhidden", "nin"});
        field("wi", self.wi, SizedBy{1, "nhidden", true});
        field("w2", self.w2, SizedBy{"nhidden", "nout"});
        field("b2", self.b2, SizedBy{1, "nout"});
        field("mask", self.mask, SizedBy{"nwts", 1});
    }
};

/// A new network with normally drawn weights and widths of 1. Throws for a name that is not known.
RbfNetwork rbf(arma::uword nin, arma::uword nhidden, arma::uword nout, std::string_view rbfunc,
               Random& random, std::string_view outfunc = "linear",
               const std::optional<WeightPrior>& prior = std::nullopt,
               const std::optional<arma::mat>& beta = std::nullopt);

/// The mask of the output layer of such a network.
arma::vec rbfprior(std::string_view rbfunc, arma::uword nin, arma::uword nhidden, arma::uword nout);

/// The prior that gives its output weights the coefficient `aw2` and its output biases `ab2`.
WeightPrior rbfprior(std::string_view rbfunc, arma::uword nin, arma::uword nhidden, arma::uword nout,
                     double aw2, double ab2);

/// Throws Misfit unless a loaded record is a radial basis network whose sizes and weights agree.
void checkModel(const RbfNetwork& net);

/// All weights in the order c, wi, w2, b2, and back.
arma::vec rbfpak(const RbfNetwork& net);
RbfNetwork rbfunpak(RbfNetwork net, const arma::vec& w);

/// The same for the weights that the network's mask marks.
arma::vec netpak(const RbfNetwork& net);
RbfNetwork netunpak(const RbfNetwork& net, const arma::vec& w);

/// The activations of the hidden units, and the outputs; one row per sample.
arma::mat hiddenActivations(const RbfNetwork& net, const arma::mat& x);
arma::mat rbffwd(const RbfNetwork& net, const arma::mat& x);

}  // namespace brevak::networks

template <>
struct brevak::Stored<brevak::networks::BasisFunction> {
    static Wanted wanted();
    static Value write(networks::BasisFunction function);
    static networks::BasisFunction read(const Value& value);
};

template <>
struct brevak::Stored<brevak::networks::RbfOutput> {
    static Wanted wanted();
    static Value write(networks::RbfOutput output);
    static networks::RbfOutput read(const Value& value);
};
