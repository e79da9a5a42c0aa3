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
    arma::mat centres =
        networks::kmeans1(arma::zeros(k, data.n_cols), data, options, random, progress).centres;

    Clusters clusters = nearestClusters(data, std::move(centres), progress);
    clusters.Dist *= std::sqrt(static_cast<double>(data.n_cols));
    networks::requireFiniteResult(clusters.Dist);
    return clusters;
}

}  // namespace brevak::ecos
