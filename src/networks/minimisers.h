#pragma once

#include <armadillo>
#include <string_view>
#include <vector>

#include "networks/training_options.h"
#include "platform/numeric/progress.h"

namespace brevak::networks {

/// An error as a function of a weight vector. Equal weights must give equal bits, or a line search may not
/// end.
class Objective {
public:
    virtual ~Objective() = default;
    virtual double neterrcompile(const arma::vec& w) = 0;
    virtual arma::vec netgradcompile(const arma::vec& w) = 0;
};

struct Minimum {
    arma::vec x;
    TrainingOptions options;          ///< with the final error and the counts of evaluations
    std::vector<double> flog;         ///< the error log
    std::vector<arma::vec> pointlog;  ///< the weights of each entry of `flog`, if the options ask for them
    std::vector<double> scalelog;     ///< scaled conjugate gradients only: the scale of each cycle

    void log(double error) {
        flog.push_back(error);
        if (options.logPoints) pointlog.push_back(x);
    }
};

constexpr std::string_view minimiserMessage = "Please wait while MLP model is being created...";

/// Scaled conjugate gradients. Logs one error per completed cycle; the starting error if there is none.
Minimum scgcompile(Objective& objective, arma::vec x, const TrainingOptions& options, Progress& progress);

/// The BFGS quasi-Newton method. Logs the starting error, then that of each cycle that does not converge. At
/// the cycle limit, the final error reported is the one from before the last step.
Minimum quasinewcompile(Objective& objective, arma::vec x, const TrainingOptions& options,
                        Progress& progress);

}  // namespace brevak::networks
