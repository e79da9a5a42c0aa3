#include "platform/neural/weight_vector.h"

#include <fmt/format.h>
#include <stdexcept>

#include "platform/files/record.h"
#include "platform/numeric/refusal.h"

namespace brevak {

arma::vec markedWeights(const arma::vec& all, const WeightMask& mask) {
    return mask ? arma::vec(all(arma::find(*mask))) : all;
}

arma::vec withMarkedWeights(arma::vec all, const WeightMask& mask, const arma::vec& marked) {
    if (!mask) return marked;
    const arma::uvec places = arma::find(*mask);
    if (places.n_elem != marked.n_elem) {
        throw Refusal("Weight vector length does not match mask length");
    }
    all(places) = marked;
    return all;
}

arma::mat WeightReader::take(arma::uword rows, arma::uword columns) {
    arma::mat matrix(rows, columns);
    for (double& weight : matrix) weight = weights_(taken_++);
    return matrix;
}

void checkFinite(const char* name, const arma::mat& weights) {
    if (!weights.is_finite()) throw Misfit(fmt::format("the field {} is not finite", name));
}

void checkWeights(const char* name, const arma::mat& weights, arma::uword rows, arma::uword columns) {
    if (weights.n_rows != rows || weights.n_cols != columns)
        throw shapeMisfit(name, Bound{.rows = rows, .columns = columns}, weights.n_rows, weights.n_cols);
    checkFinite(name, weights);
}

}  // namespace brevak
