#pragma once

#include <armadillo>

#include "platform/numeric/progress.h"

namespace brevak::ecos {

/// Samples, each with its nearest centre.
struct Clusters {
    arma::mat Input;  ///< a row per sample
    arma::mat Cent;   ///< a row per cluster
    arma::vec Index;  ///< per sample, the number of its cluster, from 1
    arma::vec Dist;   ///< per sample, the distance to that centre

    static void fields(auto& self, auto&& field) {
        field("Input", self.Input);
        field("Cent", self.Cent);
        field("Index", self.Index);
        field("Dist", self.Dist);
    }

    /// Whether the parts agree and are finite, as they must be when loaded.
    bool consistent() const;
};

/// Throws unless there are samples, and all their values are finite.
void requireClusterable(const arma::mat& data);

/// Gives each sample the first of its nearest centres. Distances are Euclidean, over the root of the number
/// of variables.
/// Counts `weight` steps in all, spread over the samples.
Clusters nearestClusters(arma::mat data, arma::mat centres, Steps& steps, double weight);

}  // namespace brevak::ecos
