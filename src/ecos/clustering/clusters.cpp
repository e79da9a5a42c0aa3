#include "ecos/clustering/clusters.h"

#include <fmt/format.h>
#include <stdexcept>

#include "ecos/denfis/inference.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "shell/data/samples.h"

namespace brevak::ecos {

void Clusters::check() const {
    // The headers tie the centres' columns and the indices and distances to the samples.
    if (Input.is_empty()) throw Misfit("the field Input holds no samples");
    if (!isint(Index) || Index.min() < 1 || Index.max() > static_cast<double>(Cent.n_rows)) {
        throw Misfit(
            fmt::format("the field Index should number clusters from 1 to the {} of Cent", Cent.n_rows));
    }
}

void requireClusterable(const arma::mat& data) {
    if (data.is_empty()) throw Refusal("There are no samples to cluster.");
    if (!data.is_finite()) throw Refusal("The data hold NaN or Inf.");
}

Clusters nearestClusters(arma::mat data, arma::mat centres, Steps& steps, double weight) {
    const double step = weight / static_cast<double>(data.n_rows);
    arma::vec index(data.n_rows);
    arma::vec dist(data.n_rows);
    arma::rowvec sample;
    arma::vec distances;
    for (arma::uword row = 0; row < data.n_rows; ++row) {
        steps.advance(step);
        sample = data.row(row);
        denfisDistances(centres, sample, distances);
        const Extreme nearest = minimum(distances);
        index[row] = static_cast<double>(nearest.index + 1);
        dist[row] = nearest.value;
    }
    return {std::move(data), std::move(centres), std::move(index), std::move(dist)};
}

}  // namespace brevak::ecos
