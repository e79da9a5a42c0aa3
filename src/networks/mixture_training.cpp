#include "networks/mixture_training.h"

#include <cmath>
#include <stdexcept>

#include "networks/distances.h"
#include "networks/kmeans.h"
#include "platform/neural/consist.h"
#include "platform/neural/pca.h"
#include "platform/numeric/refusal.h"

namespace brevak::networks {
namespace {

constexpr double GMM_WIDTH = 1.0;      // added to an initial variance that has collapsed
constexpr double MIN_COVAR = 0x1p-52;  // a variance below this has collapsed
constexpr double leastWeight = 1e-10;  // keeps the centre of a component without samples finite

/// Sets the covariance of a component that is not spherical, from the samples under these weights.
void estimateCovariance(GaussianMixture& mix, arma::uword j, const arma::mat& x, const arma::vec& weights) {
    arma::mat offsets = x.each_row() - mix.centres.row(j);
    offsets.each_col() %= arma::sqrt(weights);
    const double total = arma::accu(weights);

    if (mix.covar_type == CovarianceType::Diagonal) {
        mix.covars[j] = arma::sum(arma::square(offsets), 0) / total;
    } else if (mix.covar_type == CovarianceType::Full) {
        mix.covars[j] = offsets.t() * offsets / total;
    } else {
        const auto [noise, leading] = ppca(offsets.t() * offsets / total, mix.ppca_dim);
        if (leading.values.n_elem != mix.ppca_dim) throw Refusal("Unable to extract enough components");
        mix.covars[j] = arma::mat{noise};
        mix.U[j] = leading.vectors;
        mix.lambda.row(j) = leading.values.t();
    }
}

double widened(double variance) {
    return variance < MIN_COVAR ? variance + GMM_WIDTH : variance;
}

void startSphericalCovariances(GaussianMixture& mix, const arma::mat& x) {
    if (mix.ncentres == 1) {
        mix.covars[0].fill(arma::accu(arma::var(x, 0, 0)) / static_cast<double>(mix.nin));
        return;
    }
    const arma::rowvec nearest = nearestCentreDistances(mix.centres);
    for (arma::uword j = 0; j < mix.ncentres; ++j) mix.covars[j].fill(widened(nearest[j]));
}

void startClusterCovariance(GaussianMixture& mix, arma::uword j, const arma::mat& x,
                            const arma::vec& members) {
    if (!arma::any(members)) return;
    estimateCovariance(mix, j, x, members);
    arma::mat& covariance = mix.covars[j];
    if (mix.covar_type == CovarianceType::Diagonal) covariance.transform(widened);
    if (mix.covar_type == CovarianceType::Full && arma::rank(covariance) < mix.nin)
        covariance.diag() += GMM_WIDTH;
}

double negativeLogLikelihood(const arma::vec& densities) {
    return -arma::accu(arma::log(densities));
}

class ExpectationMaximisation {
public:
    ExpectationMaximisation(GaussianMixture& mix, const arma::mat& x)
        : mix_(mix), x_(x), distances_(x), init_covars_(mix.covars) {
        if (spherical()) d2_ = distances_.to(mix_.centres);
    }

    /// Call once between two calls of `maximise`.
    Posteriors expect() {
        return spherical() ? posteriorsOf(mix_, sphericalActivations(mix_, std::move(d2_)))
                           : gmmpost(mix_, x_);
    }

    void maximise(const arma::mat& post) {
        const arma::rowvec weights = arma::sum(post, 0);
        mix_.priors = weights / static_cast<double>(x_.n_rows);
        mix_.centres = post.t() * x_;
        mix_.centres.each_col() /= arma::clamp(weights.t(), leastWeight, arma::datum::inf);

        if (spherical()) d2_ = distances_.to(mix_.centres);
        for (arma::uword j = 0; j < mix_.ncentres; ++j) {
            if (weights[j] > 0) updateCovariance(j, post.unsafe_col(j), weights[j]);
            if (weights[j] == 0 || collapsed(mix_.covars[j])) mix_.covars[j] = init_covars_[j];
        }
    }

private:
    bool spherical() const { return mix_.covar_type == CovarianceType::Spherical; }

    void updateCovariance(arma::uword j, const arma::vec& post, double weight) {
        if (spherical()) {
            mix_.covars[j].fill(arma::dot(post, d2_.unsafe_col(j)) / weight / static_cast<double>(mix_.nin));
        } else {
            estimateCovariance(mix_, j, x_, post);
        }
    }

    bool collapsed(const arma::mat& covariance) const {
        const bool full = mix_.covar_type == CovarianceType::Full;
        return (full ? arma::svd(covariance).min() : covariance.min()) < MIN_COVAR;
    }

    GaussianMixture& mix_;
    const arma::mat& x_;
    SquaredDistances distances_;
    arma::mat d2_;  ///< spherical: to the current centres, shared by an M step and the next E step
    std::vector<arma::mat> init_covars_;
};

}  // namespace

GaussianMixture gmminit(GaussianMixture mix, const arma::mat& x, TrainingOptions options, Random& random,
                        Progress& progress) {
    Steps steps(progress, options.cycleLimit(), std::nullopt);
    return gmminit(std::move(mix), x, std::move(options), random, steps);
}

GaussianMixture gmminit(GaussianMixture mix, const arma::mat& x, TrainingOptions options, Random& random,
                        Steps& steps) {
    requireConsistent(mix, "gmm", x);
    options.randomStart = true;
    const KMeansResult clusters = kmeans1(mix.centres, x, options, random, steps);
    const arma::rowvec sizes = arma::clamp(arma::sum(clusters.post, 0), 1, arma::datum::inf);
    mix.centres = clusters.centres;
    mix.priors = sizes / arma::accu(sizes);

    if (mix.covar_type == CovarianceType::Spherical) {
        startSphericalCovariances(mix, x);
    } else {
        for (arma::uword j = 0; j < mix.ncentres; ++j)
            startClusterCovariance(mix, j, x, clusters.post.col(j));
    }
    return mix;
}

FittedMixture gmmem(GaussianMixture mix, const arma::mat& x, TrainingOptions options, Progress& progress) {
    Steps steps(progress, options.cycleLimit(), std::nullopt);
    return gmmem(std::move(mix), x, std::move(options), steps);
}

FittedMixture gmmem(GaussianMixture mix, const arma::mat& x, TrainingOptions options, Steps& steps) {
    requireConsistent(mix, "gmm", x);
    ExpectationMaximisation em(mix, x);
    std::vector<double> errlog;
    for (std::int64_t cycle = 1; options.allowsCycle(cycle); ++cycle) {
        steps.advance();
        const Posteriors posteriors = em.expect();
        const double error = negativeLogLikelihood(posteriors.prob);
        const bool converged = cycle > 1 && std::abs(error - errlog.back()) < options.errorPrecision;
        errlog.push_back(error);
        options.printCycle(cycle, error);
        if (converged || !arma::any(posteriors.prob)) {
            options.finalError = error;
            return {std::move(mix), options, std::move(errlog)};
        }
        em.maximise(posteriors.post);
    }
    options.finalError = negativeLogLikelihood(em.expect().prob);
    options.warnOutOfCycles();
    return {std::move(mix), options, std::move(errlog)};
}

}  // namespace brevak::networks
