#include "ecos/clustering/kmc.h"

#include <limits>
#include <stdexcept>

#include "networks/kmeans.h"
#include "platform/numeric/refusal.h"

namespace brevak::ecos {

Clusters kmc1(const arma::mat& data, arma::uword k, Random& random, Progress& progress) {
    requireClusterable(data);
    if (k < 1 || k > data.n_rows)
        throw Refusal("The number of clusters must be from 1 to the number of samples.");

    // The data have any scale, so only no change at all counts as having settled.
    constexpr double noChange = std::numeric_limits<double>::min();
    const networks::TrainingOptions options{
        .weightPrecision = noChange, .errorPrecision = noChange, .randomStart = true};
    // The assignment to the clusters takes about as long as a cycle.
    Steps steps(progress, options.cycleLimit() + 1, "k-means clustering is running. Please wait...");
    arma::mat centres = networks::kmeans1(arma::zeros(k, data.n_cols), data, options, random, steps).centres;
    steps.advanceTo(options.cycleLimit());

    Clusters clusters = nearestClusters(data, std::move(centres), steps, 1);
    clusters.Dist *= std::sqrt(static_cast<double>(data.n_cols));
    networks::requireFiniteResult(clusters.Dist);
    return clusters;
}

}  // namespace brevak::ecos
