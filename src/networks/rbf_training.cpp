#include "networks/rbf_training.h"

#include <fmt/format.h>
#include <stdexcept>

#include "networks/distances.h"
#include "networks/mixture_training.h"
#include "platform/neural/consist.h"
#include "platform/neural/pca.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/refusal.h"

namespace brevak::networks {
namespace {

constexpr TrainingOptions kmoptions{.display = Display::Silent, .cycles = 5};

/// The hidden activations and a column of ones. The outputs are this times the output layer, which here is
/// one matrix: w2 above b2.
arma::mat designMatrix(const RbfNetwork& net, const arma::mat& x) {
    return arma::join_rows(hiddenActivations(net, x), arma::ones(x.n_rows));
}

arma::mat leastSquaresLayer(const RbfNetwork& net, const arma::mat& x, const arma::mat& t,
                            Progress& progress) {
    const arma::mat phi = designMatrix(net, x);
    if (!net.alpha) return pinvTimes(phi, t, progress);
    if (net.alpha->n_elem != 1) throw Refusal("Only scalar alpha allowed");

    arma::mat hessian = phi.t() * phi;
    hessian.diag() += net.alpha->front();
    return pinv(hessian, progress) * (phi.t() * t);
}

arma::mat distancesWithin(const arma::mat& points) {
    return arma::sqrt(dist2(points, points));
}

/// The outputs of a "neuroscale" layer, and how far their distances are from the wanted ones.
struct Embedding {
    Embedding(arma::mat weights, const arma::mat& phi, const arma::mat& wanted)
        : layer(std::move(weights)),
          outputs(phi * layer),
          distances(distancesWithin(outputs)),
          error(arma::accu(arma::square(wanted - distances)) / 2) {}

    /// The negative gradient of the error over the outputs.
    arma::mat descent(const arma::mat& wanted) const {
        const arma::mat strain = (wanted - distances) / arma::mat(distances).replace(0, 1);
        return -2 * (strain.t() * outputs - outputs.each_col() % arma::sum(strain, 0).t());
    }

    arma::mat layer;
    arma::mat outputs;
    arma::mat distances;
    double error;
};

/// Fits the layer again and again to "shadow targets": the outputs moved down the gradient by a step that
/// grows while that lowers the error.
arma::mat shadowTargetsLayer(const RbfNetwork& net, TrainingOptions& options, const arma::mat& x,
                             const arma::mat& wanted, Steps& steps) {
    constexpr double k_up = 1.2;
    constexpr double k_down = 0.1;
    double eta = 0.1;

    const arma::mat phi = designMatrix(net, x);
    const arma::mat phiDag = pinv(phi, steps.progress());
    arma::mat start = arma::join_cols(net.w2, net.b2);
    if (options.principalStart)
        start = phiDag * ((x.each_row() - arma::mean(x, 0)) * pca(x, net.nout, steps.progress()).vectors);

    Embedding best(start, phi, wanted);
    options.finalError = best.error;
    for (std::int64_t cycle = 1; options.allowsCycle(cycle); ++cycle) {
        steps.advance();
        Embedding trial(phiDag * (best.outputs + eta * best.descent(wanted)), phi, wanted);
        if (trial.error > best.error) {
            eta *= k_down;
        } else {
            eta *= k_up;
            options.finalError = trial.error;
            if (cycle > 1 && options.converged(trial.layer - best.layer, trial.error - best.error))
                return trial.layer;
            best = std::move(trial);
        }
        if (options.display != Display::Warnings)
            fmt::print("Cycle {:4} Error {:11.6f}\n", cycle, best.error);
    }
    options.warnOutOfCycles();
    return best.layer;
}

RbfNetwork placeBasis(RbfNetwork net, const TrainingOptions& options, const arma::mat& x, Random& random,
                      Steps& steps) {
    requireConsistent(net, "rbf", x);
    GaussianMixture mix =
        gmminit(gmm(net.nin, net.nhidden, "spherical", random), x, kmoptions, random, steps);
    net.c = gmmem(std::move(mix), x, options, steps).mix.centres;
    return rbfsetfw(std::move(net), options.widthScale);
}

}  // namespace

TrainedRbf rbftrain(RbfNetwork net, TrainingOptions options, const arma::mat& x, const arma::mat& t,
                    Random& random, Progress& progress, const std::optional<TrainingOptions>& setbfoptions) {
    const bool linear = net.outfn == RbfOutput::Linear;
    linear ? requireConsistent(net, "rbf", x, t) : requireConsistent(net, "rbf", x);
    requireFiniteData(x, t);

    options.cycles = options.cycleLimit();
    const TrainingOptions basisOptions = setbfoptions.value_or(options);
    // The bar counts the cycles of the clustering, of the mixture and of the layer, least squares as one.
    const double basisCycles = options.keepBasis ? 0 : kmoptions.cycleLimit() + basisOptions.cycleLimit();
    Steps steps(progress, basisCycles + (linear ? 1 : options.cycleLimit()),
                "Please wait while RBF model is being created...");
    if (!options.keepBasis) {
        net = placeBasis(std::move(net), basisOptions, x, random, steps);
        steps.advanceTo(basisCycles);
    }

    const arma::mat layer =
        linear ? leastSquaresLayer(net, x, t, progress)
               : shadowTargetsLayer(net, options, x, t.is_empty() ? distancesWithin(x) : t, steps);
    net.w2 = layer.head_rows(net.nhidden);
    net.b2 = layer.row(net.nhidden);
    requireFiniteResult(rbfpak(net));
    return {std::move(net), options};
}

RbfNetwork rbfsetbf(RbfNetwork net, const TrainingOptions& options, const arma::mat& x, Random& random,
                    Progress& progress) {
    Steps steps(progress, 0, std::nullopt);
    return placeBasis(std::move(net), options, x, random, steps);
}

RbfNetwork rbfsetfw(RbfNetwork net, double scale) {
    if (net.actfn != BasisFunction::Gaussian) return net;
    net.wi.fill(scale > 0 ? scale * arma::mean(nearestCentreDistances(net.c)) : dist2(net.c, net.c).max());
    return net;
}

}  // namespace brevak::networks
