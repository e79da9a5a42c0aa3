#pragma once

#include <armadillo>

#include "platform/neural/pca.h"
#include "platform/numeric/progress.h"

namespace brevak::projection {

/// Samples projected on a set of vectors. They are not centred first, so the cloud keeps its offset.
struct Projection {
    arma::mat ndata;          ///< a row per sample; column j is its projection on vector j
    arma::vec eigval;         ///< one per vector
    OrthonormalBasis eigvec;  ///< one unit column per vector
    arma::vec output;         ///< the column that goes with the projection when it is saved; often none

    /// The projections on the first `count` vectors, followed by `output`.
    arma::mat leading(arma::uword count) const;
};

/// On the principal components. With `hasOutput`, the last column is not analysed and becomes the output.
/// Throws when the analysed values are not all finite.
Projection principalProjection(const arma::mat& data, bool hasOutput, Progress& progress = Progress::none());

/// On the discriminant vectors. The labels follow the projections as the last column of `ndata`.
Projection discriminantProjection(const arma::mat& data, Progress& progress = Progress::none());

}  // namespace brevak::projection
