#include "networks/kmeans.h"

#include <stdexcept>
#include <utility>

#include "networks/distances.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"

namespace brevak::networks {
namespace {

/// Assigns the points in `post`, moves each centre to the mean of its points and gives the error before the
/// move. `nearest` holds each point's centre, which `post` marks, or is empty where `post` is all zeros.
double runCycle(arma::mat& centres, arma::mat& post, arma::uvec& nearest, const arma::mat& data,
                const arma::mat& d2, Steps& steps) {
    const arma::uvec previous = std::exchange(nearest, rowMinimumIndices(d2));
    arma::mat sums(arma::size(centres), arma::fill::zeros);
    // Whole numbers, as the sums of the ones in `post` are.
    arma::rowvec counts(centres.n_rows, arma::fill::zeros);
    double error = 0;
    for (arma::uword point = 0; point < data.n_rows; ++point) {
        steps.pulse();
        if (!previous.is_empty()) post(point, previous[point]) = 0;
        post(point, nearest[point]) = 1;
        ++counts[nearest[point]];
        error += d2(point, nearest[point]);
        for (arma::uword i = 0; i < data.n_cols; ++i) sums(nearest[point], i) += data(point, i);
    }

    for (arma::uword j = 0; j < centres.n_rows; ++j) {
        if (counts[j] > 0) centres.row(j) = sums.row(j) / counts[j];
    }
    return error;
}

}  // namespace

KMeansResult kmeans1(arma::mat centres, const arma::mat& data, TrainingOptions options, Random& random,
                     Progress& progress) {
    Steps steps(progress, options.cycleLimit(), std::nullopt);
    return kmeans1(std::move(centres), data, std::move(options), random, steps);
}

KMeansResult kmeans1(arma::mat centres, const arma::mat& data, TrainingOptions options, Random& random,
                     Steps& steps) {
    requireSameDimension(data, centres);
    if (data.n_cols == 0) throw Refusal("The data have no input variables.");
    if (centres.n_rows > data.n_rows) throw Refusal("More centres than data");
    if (options.randomStart) centres = data.rows(random.randperm(data.n_rows).head(centres.n_rows));

    const SquaredDistances distances(data);
    arma::mat post(data.n_rows, centres.n_rows, arma::fill::zeros);
    arma::uvec nearest;
    std::vector<double> errlog;
    bool converged = false;
    for (std::int64_t cycle = 1; !converged && options.allowsCycle(cycle); ++cycle) {
        steps.advance();
        const arma::mat previous = centres;
        const double error = runCycle(centres, post, nearest, data, distances.to(centres), steps);
        options.printCycle(cycle, error);
        converged = cycle > 1 && options.converged(centres - previous, error - errlog.back());
        errlog.push_back(error);
        options.finalError = error;
    }
    if (!converged) options.warnOutOfCycles();
    return {std::move(centres), options, std::move(post), std::move(errlog)};
}

}  // namespace brevak::networks
