#include "platform/neural/classifier.h"

#include <stdexcept>

#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"

namespace brevak {
namespace {

/// The class, from 0, that each row stands for.
arma::uvec codedClasses(const arma::mat& coded) {
    return coded.n_cols > 1 ? rowMaximumIndices(coded) : arma::uvec(arma::vectorise(coded) > 0.5);
}

}  // namespace

arma::vec winningClasses(const arma::mat& outputs) {
    return arma::conv_to<arma::vec>::from(rowMaximumIndices(outputs)) + 1;
}

Confusion confmat(const arma::mat& y, const arma::mat& t) {
    if (arma::size(y) != arma::size(t)) throw Refusal("Outputs and targets are different sizes");

    const arma::uvec given = codedClasses(y);
    const arma::uvec actual = codedClasses(t);
    const arma::uword classes = std::max<arma::uword>(t.n_cols, 2);
    arma::mat counts(classes, classes, arma::fill::zeros);
    for (arma::uword sample = 0; sample < actual.n_elem; ++sample) ++counts(actual[sample], given[sample]);

    const double correct = arma::trace(counts);
    return {std::move(counts), 100 * correct / static_cast<double>(actual.n_elem), correct};
}

}  // namespace brevak
