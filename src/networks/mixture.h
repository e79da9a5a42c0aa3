#pragma once

#include <armadillo>
#include <string>
#include <string_view>
#include <vector>

#include "platform/numeric/random.h"

// Gaussian mixtures over samples in rows. Data of another width throw the message of `consist`.

namespace brevak::networks {

enum class CovarianceType { Spherical, Diagonal, Full, Ppca };

struct GaussianMixture {
    std::string type = "gmm";
    arma::uword nin = 0;
    arma::uword ncentres = 0;
    CovarianceType covar_type = CovarianceType::Spherical;
    arma::uword ppca_dim = 0;  ///< Ppca: the dimension of each component's principal subspace
    arma::rowvec priors;
    arma::mat centres;  ///< one row per component
    /// Per component: its variance (Spherical), a row of variances (Diagonal), its covariance matrix (Full)
    /// or its noise variance (Ppca).
    std::vector<arma::mat> covars;
    std::vector<arma::mat> U;  ///< Ppca: per component, the principal directions in columns
    arma::mat lambda;          ///< Ppca: per component, a row of the variances along them
    arma::uword nwts = 0;      ///< number of parameters
};

/// A mixture of equal components at normally drawn centres. `covar_type` is "spherical", "diag", "full" or
/// "ppca".
GaussianMixture gmm(arma::uword dim, arma::uword ncentres, std::string_view covar_type, Random& random,
                    arma::uword ppca_dim = 1);

/// The density of each component, in columns, at each sample.
arma::mat gmmactiv(const GaussianMixture& mix, const arma::mat& x);

/// The same for a spherical mixture, from the squared distances between the samples and its centres.
arma::mat sphericalActivations(const GaussianMixture& mix, arma::mat d2);

/// The density of the mixture at each sample.
arma::vec gmmprob(const GaussianMixture& mix, const arma::mat& x);

struct Posteriors {
    arma::mat post;  ///< samples x components; a row of zeros where the mixture's density is 0
    arma::vec prob;  ///< the mixture's density
};

/// How probable it is that each component produced each sample: from the samples, or from their `gmmactiv`.
Posteriors gmmpost(const GaussianMixture& mix, const arma::mat& x);
Posteriors posteriorsOf(const GaussianMixture& mix, arma::mat activations);

}  // namespace brevak::networks
