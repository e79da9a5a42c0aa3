#pragma once

#include <armadillo>

#include "platform/neural/mlp.h"

namespace brevak {

/// One set of inputs on its way through a perceptron. A trainer keeps one for all its evaluations: the
/// buffers are reused, and the error and the gradient share a forward pass. Equal weights give equal bits.
class MlpPass {
public:
    /// `x` must outlive the pass.
    explicit MlpPass(const arma::mat& x) : x_(x) {}

    void forward(const MlpNetwork& net);

    /// These three speak of the last `forward`; `net` must be the network that it was given.
    const arma::mat& outputs() const { return outputs_; }
    double error(const MlpNetwork& net, const arma::mat& t) const;
    arma::vec gradient(const MlpNetwork& net, const arma::mat& t);

private:
    const arma::mat& x_;
    arma::mat hidden_;
    arma::mat sums_;  ///< what the output function is applied to
    arma::mat outputs_;
    arma::mat outputDeltas_;
    arma::mat hiddenDeltas_;
};

}  // namespace brevak
