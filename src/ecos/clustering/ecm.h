#pragma once

#include <optional>

#include "ecos/clustering/clusters.h"

// The evolving clustering method. Distances and radii are Euclidean, over the root of the number of
// variables, so that they lie between 0 and 1 for data scaled to that range.

namespace brevak::ecos {

/// What is left out keeps the model's value; a negative value counts as 0.
struct EcmParameters {
    std::optional<double> dthr;  ///< becomes MaxField
    std::optional<double> minfield;
};

struct EcmModel {
    double MaxField = 0.1;   ///< no cluster grows beyond this radius
    double MinField = 1e-5;  ///< radius of a new cluster
    arma::vec Radius;        ///< per cluster
    Clusters clusters;       ///< all centres, with the samples of the last run

    static void fields(auto& self, auto&& field) {
        field("MaxField", self.MaxField, onlyFinite);
        field("MinField", self.MinField, onlyFinite);
        // The clusters of every run, which nothing counts.
        field("Radius", self.Radius, SizedBy{Size::any(), 1, true}, onlyFinite);
        Clusters::fields(self.clusters, field, Size::rowsOf("Radius"));
    }

    /// Throws the Misfit of parts that disagree or are not finite, as they must not be in a loaded model.
    void check() const;
};

/// One pass over the rows of `data`, going on from the clusters of `model` if it has any. Throws for data
/// that are not finite or have other variables than those clusters.
EcmModel ecm1(const arma::mat& data, const EcmParameters& parameters, EcmModel model = {},
              Progress& progress = Progress::none());

}  // namespace brevak::ecos
