#pragma once

#include <armadillo>
#include <string>
#include <string_view>

#include "platform/files/record.h"
#include "platform/neural/consist.h"
#include "platform/neural/weight_vector.h"
#include "platform/numeric/random.h"

// The multi-layer perceptron. Inputs `x` and targets `t` hold one sample per row; data that do not fit the
// network throw the message of `consist`.

namespace brevak {

/// Stored by name: "linear", "logistic", "softmax".
enum class OutputFunction { Linear, Logistic, Softmax };

template <>
struct Stored<OutputFunction> {
    static Wanted wanted();
    static Value write(OutputFunction function);
    static OutputFunction read(const Value& value);
};

/// A network with one hidden layer of tanh units.
struct MlpNetwork {
    std::string type = "mlp";
    arma::uword nin = 0;
    arma::uword nhidden = 0;
    arma::uword nout = 0;
    arma::uword nwts = 0;  ///< number of weights, biases included
    OutputFunction outfn = OutputFunction::Linear;
    std::optional<arma::vec> alpha;  ///< with index, the WeightPrior
    std::optional<arma::mat> index;
    arma::mat w1;                ///< nin x nhidden
    arma::rowvec b1;             ///< hidden biases
    arma::mat w2;                ///< nhidden x nout
    arma::rowvec b2;             ///< output biases
    std::optional<double> beta;  ///< the precision of the output noise; multiplies the data error
    WeightMask mask;

    static void fields(auto& self, auto&& field) {
        field("type", self.type, networkType);
        field("nin", self.nin);
        field("nhidden", self.nhidden);
        field("nout", self.nout);
        field("nwts", self.nwts);
        field("outfn", self.outfn);
        // At most a group of weights each.
        field("alpha", self.alpha, SizedBy{Size::atMost("nwts"), 1, true});
        field("index", self.index, SizedBy{"nwts", Size::atMost("nwts")});
        field("w1", self.w1, SizedBy{"nin", "nhidden"});
        field("b1", self.b1, SizedBy{1, "nhidden"});
        field("w2", self.w2, SizedBy{"nhidden", "nout"});
        field("b2", self.b2, SizedBy{1, "nout"});
        field("beta", self.beta);
        field("mask", self.mask, SizedBy{"nwts", 1});
    }
};

/// A new network. Its weights are normal draws, in the order of the weight vector, over the square root of
/// their unit's fan-in plus one. Throws unless `outfunc` names an output function.
MlpNetwork mlp(arma::uword nin, arma::uword nhidden, arma::uword nout, std::string_view outfunc,
               Random& random, const std::optional<WeightPrior>& prior = std::nullopt,
               std::optional<double> beta = std::nullopt);

/// Throws Misfit unless a loaded record is a perceptron whose sizes and weights agree.
void checkModel(const MlpNetwork& net);

/// The outputs, one row per sample.
arma::mat mlpfwd(const MlpNetwork& net, const arma::mat& x);

/// Half the sum of squared errors for linear outputs, the cross-entropy for the others. A prior adds half of
/// each squared weight times its coefficient.
double mlperr(const MlpNetwork& net, const arma::mat& x, const arma::mat& t);

/// The gradient of `mlperr` over the weights of `netpak`.
arma::vec mlpgrad(const MlpNetwork& net, const arma::mat& x, const arma::mat& t);

/// All weights in the order w1, b1, w2, b2, and back.
arma::vec mlppak(const MlpNetwork& net);
MlpNetwork mlpunpak(MlpNetwork net, const arma::vec& w);

/// The same for the weights that the network's mask marks.
arma::vec netpak(const MlpNetwork& net);
MlpNetwork netunpak(const MlpNetwork& net, const arma::vec& w);

}  // namespace brevak
