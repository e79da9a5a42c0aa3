#pragma once

#include <armadillo>
#include <functional>
#include <optional>

#include "platform/numeric/progress.h"
#include "platform/numeric/random.h"

namespace brevak::learners {

/// A row x has the decision value x w - gamma.
struct Hyperplane {
    arma::vec w;
    double gamma = 0;
    int iteration = 0;  ///< Newton iterations taken
};

struct NewtonSettings {
    double tol = 1e-5;  ///< on the squared lengths of the gradient and of the direction
    int maxIter = 30;
    /// Told the number of each iteration that has ended.
    std::function<void(int iteration)> afterIteration = [](int) {};
};

/// The Hessian of each Newton step is summed over slices of at most this many rows.
constexpr arma::uword hessianSliceRows = 512;

/// Minimises (nu |hinge losses|^2 + |w|^2 + gamma^2) / 2 from zero, by generalised Newton steps with an
/// Armijo search. `labels` are +1 or -1; a row with any other label takes no part. The rows lie in all the
/// columns of `rows` but the last, whose values are not read: the solver keeps its own column there, beside
/// the rows that it signs in place. They are taken by value, so that a caller that moves them in leaves the
/// solver its only copy.
Hyperplane bvak_svmcore(arma::mat rows, const arma::vec& labels, double nu, Progress& progress,
                        const NewtonSettings& settings = {});

/// Estimates the loss weight nu from at most 200 random samples; 1 when no positive estimate settles.
double EstNuLong(const arma::mat& samples, const arma::vec& labels, Random& random);

/// The samples that the estimate of nu goes by, of `samples` in all: nothing where they are 200 at most and
/// it takes them all, else 200 drawn.
std::optional<arma::uvec> nuSamples(arma::uword samples, Random& random);
/// The estimate of nu from the samples drawn by `nuSamples`.
double estimatedNu(const arma::mat& samples, const arma::vec& labels, const std::optional<arma::uvec>& drawn);

}  // namespace brevak::learners
