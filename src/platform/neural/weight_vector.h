#pragma once

#include <armadillo>
#include <optional>
#include <stdexcept>

#include "platform/numeric/refusal.h"

// A network's weights as one vector: its weight matrices one after the other, each column by column.

namespace brevak {

/// One entry per weight; those that are not 0 mark the weights that training may change.
using WeightMask = std::optional<arma::vec>;

/// The entries of `all` that `mask` marks; every entry when there is no mask.
arma::vec markedWeights(const arma::vec& all, const WeightMask& mask);

/// `all` with its marked entries replaced by `marked`; `marked` itself when there is no mask. Throws when the
/// mask marks another number of weights.
arma::vec withMarkedWeights(arma::vec all, const WeightMask& mask, const arma::vec& marked);

/// Penalises large weights: by one coefficient, or by several, each with a column of `index` that marks the
/// weights it governs.
struct WeightPrior {
    arma::vec alpha;
    std::optional<arma::mat> index;

    void applyTo(auto& net) const {
        if (!index && alpha.n_elem != 1) throw Refusal("prior must be a scalar or a structure");
        net.alpha = alpha;
        net.index = index;
    }
};

/// Cuts consecutive matrices from a weight vector.
class WeightReader {
public:
    explicit WeightReader(const arma::vec& weights) : weights_(weights) {}
    arma::mat take(arma::uword rows, arma::uword columns);

private:
    const arma::vec& weights_;
    arma::uword taken_ = 0;
};

/// For the checks of a loaded network: throws Misfit unless the field `name` is finite, and has this shape.
void checkFinite(const char* name, const arma::mat& weights);
void checkWeights(const char* name, const arma::mat& weights, arma::uword rows, arma::uword columns);

}  // namespace brevak
