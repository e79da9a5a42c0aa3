#pragma once

#include <armadillo>

#include "platform/files/wanted.h"
#include "platform/numeric/progress.h"

namespace brevak::ecos {

/// Samples, each with its nearest centre.
struct Clusters {
    arma::mat Input;  ///< a row per sample
    arma::mat Cent;   ///< a row per cluster
    arma::vec Index;  ///< per sample, the number of its cluster, from 1
    arma::vec Dist;   ///< per sample, the distance to that centre

    /// The samples are the data, which nothing else counts; the rest follows from them, and the clusters from
    /// `clusters`.
    static void fields(auto& self, auto&& field, const Size& clusters = Size::any()) {
        field("Input", self.Input, SizedBy{Size::any(), Size::any()}, onlyFinite);
        field("Cent", self.Cent, SizedBy{clusters, Size::columnsOf("Input")}, onlyFinite);
        field("Index", self.Index, SizedBy{Size::rowsOf("Input"), 1});
        field("Dist", self.Dist, SizedBy{Size::rowsOf("Input"), 1});
    }

    /// Throws the Misfit of parts that disagree or are not finite, as they must not be when loaded.
    void check() const;
};

/// Throws unless there are samples, and all their values are finite.
void requireClusterable(const arma::mat& data);

/// Gives each sample the first of its nearest centres. Distances are Euclidean, over the root of the number
/// of variables.
/// Counts `weight` steps in all, spread over the samples.
Clusters nearestClusters(arma::mat data, arma::mat centres, Steps& steps, double weight);

}  // namespace brevak::ecos
