#pragma once

#include <armadillo>
#include <optional>

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/progress.h"

namespace brevak {

/// The `count` largest eigenpairs of a symmetric matrix; all of them by default. Throws unless that is from 1
/// to the number of columns.
Eigenpairs eigdec(const arma::mat& symmetric, std::optional<arma::uword> count = std::nullopt);

/// The same for the covariance matrix of `data`, one sample per row. Also throws for a single sample of
/// several variables.
Eigenpairs pca(const arma::mat& data, std::optional<arma::uword> count = std::nullopt,
               Progress& progress = Progress::none());

struct PrincipalSubspace {
    double noise;  ///< the mean of the eigenvalues that are left out
    Eigenpairs leading;
};

/// Probabilistic principal components of a covariance matrix: its `count` leading eigenpairs, less those that
/// are negligible beside the first.
PrincipalSubspace ppca(const arma::mat& covariance, arma::uword count);

}  // namespace brevak
