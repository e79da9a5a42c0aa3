#include "networks/mixture_training.h"

#include <cmath>
#include <stdexcept>

#include "networks/distances.h"
#include "networks/kmeans.h"
#include "platform/neural/consist.h"
#include "platform/neural/pca.h"
#include "platform/numeric/linear_algebra.h"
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

    /// The mixture's density at each sample. Call once between two calls of `maximise`.
    const arma::vec& expect() {
        if (spherical()) {
            // The posteriors follow from these in `maximise`, as `posteriorsOf` finds them.
            post_ = sphericalActivations(mix_, std::move(d2_));
            prob_ = times(post_, arma::vec(mix_.priors.t()));
        } else {
            Posteriors posteriors = gmmpost(mix_, x_);
            post_ = std::move(posteriors.post);
            prob_ = std::move(posteriors.prob);
        }
        return prob_;
    }

    void maximise() {
        if (spherical()) return maximiseSpherical(std::move(post_));
        const arma::mat& post = post_;
        const arma::rowvec weights = arma::sum(post, 0);
        mix_.priors = weights / static_cast<double>(x_.n_rows);
        mix_.centres = post.t() * x_;
        mix_.centres.each_col() /= arma::clamp(weights.t(), leastWeight, arma::datum::inf);
        for (arma::uword j = 0; j < mix_.ncentres; ++j) {
            if (weights[j] > 0) estimateCovariance(mix_, j, x_, post.unsafe_col(j));
            if (weights[j] == 0 || collapsed(mix_.covars[j])) mix_.covars[j] = init_covars_[j];
        }
    }

private:
    bool spherical() const { return mix_.covar_type == CovarianceType::Spherical; }

    /// Each component's posteriors, weight, prior, centre, squared distances and variance depend on its own
    /// activations alone, given the density, so they are found in blocks of components, each of which passes
    /// over its posteriors while they are in the cache; the figures are those of the steps one after another
    /// over all components. The distances go into the memory of the posteriors before those, which are then
    /// used up.
    void maximiseSpherical(arma::mat post) {
        const arma::vec divisors = arma::vec(prob_).replace(0, 1);
        const arma::uword n = mix_.ncentres;
        const auto samples = static_cast<double>(x_.n_rows);
        mix_.centres.set_size(n, x_.n_cols);
        arma::mat d2 = std::move(spare_);
        d2.set_size(x_.n_rows, n);
        const auto depth = static_cast<arma::blas_int>(x_.n_rows);
        const auto inputs = static_cast<arma::blas_int>(x_.n_cols);
        const auto order = static_cast<arma::blas_int>(n);
        // A pass over the posteriors for the weights and the centres, one over the distances, and one over
        // both for the variances.
        const double work = static_cast<double>(post.n_elem) * static_cast<double>(2 * x_.n_cols + 4);
        inBlocksOfItems(n, work, 16, Progress::none(), [&](arma::uword first, arma::uword count) {
            const arma::uword last = first + count - 1;
            for (arma::uword j = first; j <= last; ++j) {
                arma::vec column = post.unsafe_col(j);
                column = mix_.priors[j] * column / divisors;
            }
            const arma::mat posteriors(post.colptr(first), x_.n_rows, count, false, true);
            const arma::rowvec weights = arma::sum(posteriors, 0);
            mix_.priors.cols(first, last) = weights / samples;
            // post' x for these components, each entry summed as in one product of all of them.
            if (x_.n_rows > 0 && x_.n_cols > 0) {
                const auto rows = static_cast<arma::blas_int>(count);
                const double one = 1;
                const double none = 0;
                arma::blas::gemm("T", "N", &rows, &inputs, &depth, &one, posteriors.memptr(), &depth,
                                 x_.memptr(), &depth, &none, mix_.centres.memptr() + first, &order);
            } else {
                mix_.centres.rows(first, last).zeros();
            }
            mix_.centres.rows(first, last).each_col() /=
                arma::clamp(weights.t(), leastWeight, arma::datum::inf);
            distances_.toBlock(mix_.centres, first, count, d2.colptr(first));
            for (arma::uword j = first; j <= last; ++j) {
                const double weight = weights[j - first];
                if (weight > 0) {
                    mix_.covars[j].fill(arma::dot(post.unsafe_col(j), d2.unsafe_col(j)) / weight /
                                        static_cast<double>(mix_.nin));
                }
                if (weight == 0 || collapsed(mix_.covars[j])) mix_.covars[j] = init_covars_[j];
            }
        });
        d2_ = std::move(d2);
        spare_ = std::move(post);
    }

    bool collapsed(const arma::mat& covariance) const {
        const bool full = mix_.covar_type == CovarianceType::Full;
        return (full ? arma::svd(covariance).min() : covariance.min()) < MIN_COVAR;
    }

    GaussianMixture& mix_;
    const arma::mat& x_;
    SquaredDistances distances_;
    arma::mat d2_;     ///< spherical: to the current centres, shared by an M step and the next E step
    arma::mat post_;   ///< the posteriors, or of a spherical mixture the activations, of the last E step
    arma::vec prob_;   ///< the density of the last E step
    arma::mat spare_;  ///< spherical: the memory of the posteriors before, which the next distances take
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
        const arma::vec& prob = em.expect();
        const double error = negativeLogLikelihood(prob);
        const bool converged = cycle > 1 && std::abs(error - errlog.back()) < options.errorPrecision;
        errlog.push_back(error);
        options.printCycle(cycle, error);
        if (converged || !arma::any(prob)) {
            options.finalError = error;
            return {std::move(mix), options, std::move(errlog)};
        }
        em.maximise();
    }
    options.finalError = negativeLogLikelihood(em.expect());
    options.warnOutOfCycles();
    return {std::move(mix), options, std::move(errlog)};
}

}  // namespace brevak::networks
