#include "networks/mlp_training.h"

#include <algorithm>
#include <optional>

#include "networks/minimisers.h"
#include "platform/neural/consist.h"
#include "platform/neural/mlp_pass.h"

namespace brevak::networks {
namespace {

/// A perceptron's error on a dataset. The minimisers mostly ask for the gradient where they have just asked
/// for the error, so the last forward pass is kept.
class MlpObjective : public Objective {
public:
    MlpObjective(MlpNetwork net, const arma::mat& x, const arma::mat& t, Progress& progress)
        : net_(std::move(net)), t_(t), pass_(x), progress_(progress) {}

    double neterrcompile(const arma::vec& w) override {
        moveTo(w);
        return pass_.error(net_, t_);
    }

    arma::vec netgradcompile(const arma::vec& w) override {
        moveTo(w);
        return pass_.gradient(net_, t_);
    }

private:
    void moveTo(const arma::vec& w) {
        progress_.pulse();
        if (passed_ && std::ranges::equal(*passed_, w)) return;
        net_ = netunpak(net_, w);
        pass_.forward(net_);
        passed_ = w;
    }

    MlpNetwork net_;
    const arma::mat& t_;
    MlpPass pass_;
    std::optional<arma::vec> passed_;  ///< the weights of the last forward pass
    Progress& progress_;
};

}  // namespace

TrainedMlp netoptcompile(const MlpNetwork& net, const TrainingOptions& options, const arma::mat& x,
                         const arma::mat& t, std::string_view alg, Progress& progress) {
    const arma::vec start = netpak(net);
    if (alg != "scg" && alg != "quasinew") return {net, options, {}};
    requireConsistent(net, "mlp", x, t);
    requireFiniteData(x, t);

    MlpObjective objective(net, x, t, progress);
    const auto minimise = alg == "scg" ? scgcompile : quasinewcompile;
    Minimum minimum = minimise(objective, start, options, progress);
    requireFiniteResult(arma::join_cols(minimum.x, arma::vec{minimum.flog.back()}));
    return {netunpak(net, minimum.x), minimum.options, std::move(minimum.flog)};
}

}  // namespace brevak::networks
