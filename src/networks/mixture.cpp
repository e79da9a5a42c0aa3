#include "networks/mixture.h"

#include <cmath>
#include <numbers>

#include "networks/distances.h"
#include "platform/neural/consist.h"
#include "platform/neural/enum_names.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/refusal.h"

namespace brevak::networks {
namespace {

const EnumNames<CovarianceType> covarianceTypes{"spherical", "diag", "full", "ppca"};

constexpr double twoPi = 2 * std::numbers::pi;
constexpr double smallestSphericalNormaliser = 1e-5;
constexpr double initialNoiseVariance = 0.1;

arma::mat initialCovariance(CovarianceType type, arma::uword dim) {
    switch (type) {
        case CovarianceType::Diagonal: return arma::ones(1, dim);
        case CovarianceType::Full: return arma::eye(dim, dim);
        case CovarianceType::Ppca: return arma::mat{initialNoiseVariance};
        default: return arma::ones(1, 1);
    }
}

void addPrincipalSubspaces(GaussianMixture& mix, arma::uword ppca_dim) {
    if (ppca_dim >= mix.nin) throw Refusal("Dimension of PPCA subspaces must be less than data.");
    arma::mat directions = arma::eye(mix.nin, ppca_dim);
    directions.tail_rows(mix.nin - ppca_dim).ones();
    mix.ppca_dim = ppca_dim;
    mix.U.assign(mix.ncentres, directions);
    mix.lambda.ones(mix.ncentres, ppca_dim);
    mix.nwts += mix.lambda.n_elem + mix.ncentres * directions.n_elem;
}

/// The normal density, from offsets that are scaled to unit covariance and the deviations that they were
/// scaled by.
arma::vec normalDensity(const arma::mat& scaledOffsets, const arma::vec& deviations) {
    const double normaliser =
        std::pow(twoPi, static_cast<double>(deviations.n_elem) / 2) * arma::prod(deviations);
    return arma::exp(-arma::sum(arma::square(scaledOffsets), 1) / 2) / normaliser;
}

arma::vec ppcaDensity(const GaussianMixture& mix, arma::uword j, const arma::mat& offsets) {
    const double noise = mix.covars[j](0);
    const arma::vec k = 1 - noise / mix.lambda.row(j).t();
    const double logZ = static_cast<double>(mix.nin) * std::log(twoPi * noise) - arma::accu(arma::log(1 - k));
    const arma::vec d2 = (arma::sum(arma::square(offsets), 1) - arma::square(offsets * mix.U[j]) * k) / noise;
    return arma::exp(-(d2 + logZ) / 2);
}

/// For every type but the spherical one.
arma::vec componentDensity(const GaussianMixture& mix, arma::uword j, const arma::mat& x) {
    const arma::mat offsets = x.each_row() - mix.centres.row(j);
    if (mix.covar_type == CovarianceType::Ppca) return ppcaDensity(mix, j, offsets);
    if (mix.covar_type == CovarianceType::Diagonal) {
        const arma::rowvec deviations = arma::sqrt(mix.covars[j]);
        return normalDensity(offsets.each_row() / deviations, deviations.t());
    }
    const arma::mat root = arma::chol(mix.covars[j]);
    return normalDensity(offsets * arma::inv(arma::trimatu(root)), root.diag());
}

}  // namespace

GaussianMixture gmm(arma::uword dim, arma::uword ncentres, std::string_view covar_type, Random& random,
                    arma::uword ppca_dim) {
    if (ncentres < 1) throw Refusal("Number of centres must be greater than zero");

    GaussianMixture mix{.nin = dim, .ncentres = ncentres};
    mix.covar_type = covarianceTypes.parse(covar_type, "Undefined covariance type");
    mix.covars.assign(ncentres, initialCovariance(mix.covar_type, dim));
    mix.nwts = ncentres * (1 + dim + mix.covars.front().n_elem);
    if (mix.covar_type == CovarianceType::Ppca) addPrincipalSubspaces(mix, ppca_dim);
    mix.priors = arma::ones(1, ncentres) / static_cast<double>(ncentres);
    mix.centres = random.normalMatrix(ncentres, dim);
    return mix;
}

arma::mat gmmactiv(const GaussianMixture& mix, const arma::mat& x) {
    requireConsistent(mix, "gmm", x);
    if (mix.covar_type == CovarianceType::Spherical) return sphericalActivations(mix, dist2(x, mix.centres));

    arma::mat activations(x.n_rows, mix.ncentres);
    for (arma::uword j = 0; j < mix.ncentres; ++j) activations.col(j) = componentDensity(mix, j, x);
    return activations;
}

arma::mat sphericalActivations(const GaussianMixture& mix, arma::mat d2) {
    arma::rowvec variances(mix.ncentres);
    for (arma::uword j = 0; j < mix.ncentres; ++j) variances[j] = mix.covars[j](0);

    arma::rowvec factors(mix.ncentres);
    for (arma::uword j = 0; j < mix.ncentres; ++j) {
        const double normaliser = std::pow(twoPi * variances[j], static_cast<double>(mix.nin) / 2);
        factors[j] = 1 / std::max(normaliser, smallestSphericalNormaliser);
    }
    return gaussianKernel(std::move(d2), variances, factors);
}

arma::vec gmmprob(const GaussianMixture& mix, const arma::mat& x) {
    return gmmactiv(mix, x) * mix.priors.t();
}

Posteriors gmmpost(const GaussianMixture& mix, const arma::mat& x) {
    return posteriorsOf(mix, gmmactiv(mix, x));
}

Posteriors posteriorsOf(const GaussianMixture& mix, arma::mat activations) {
    arma::vec prob = times(activations, arma::vec(mix.priors.t()));
    const arma::vec divisors = arma::vec(prob).replace(0, 1);
    inBlocksOfItems(mix.ncentres, 2 * static_cast<double>(activations.n_elem), 16, Progress::none(),
                    [&](arma::uword first, arma::uword count) {
                        for (arma::uword j = first; j < first + count; ++j) {
                            arma::vec column = activations.unsafe_col(j);
                            column = mix.priors[j] * column / divisors;
                        }
                    });
    return {std::move(activations), std::move(prob)};
}

}  // namespace brevak::networks
