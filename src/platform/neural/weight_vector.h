#pragma once

#include <armadillo>
#include <optional>

// A network's weights as one vector: its weight matrices one after the other, each column by column.

namespace brevak {

/// One entry per weight; those that are not 0 mark the weights that training may change.
using WeightMask = std::optional<arma::vec>;

/// The entries of `all` that `mask` marks; every entry when there is no mask.
arma::vec markedWeights(const arma::vec& all, const WeightMask& mask);

/// `all` with its marked entries replaced by `marked`; `marked` itself when there is no mask. Throws when the
/// mask marks another number of weights.
arma::vec withMarkedWeights(arma::vec all, const WeightMask& mask, const arma::vec& marked);

/// Cuts consecutive matrices from a weight vector.
class WeightReader {
public:
    explicit WeightReader(const arma::vec& weights) : weights_(weights) {}
    arma::mat take(arma::uword rows, arma::uword columns);

private:
    const arma::vec& weights_;
    arma::uword taken_ = 0;
};

/// For the checks of a loaded network: throws Misfit unless the field `name` has this shape and is finite.
void checkWeights(const char* name, const arma::mat& weights, arma::uword rows, arma::uword columns);

}  // namespace brevak
