#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <utility>

#include "networks/minimisers.h"

namespace brevak::networks {
namespace {

constexpr double sigma0 = 1e-4;  // length of the step that probes the curvature
constexpr double betamin = 1e-15;
constexpr double betamax = 1e100;

class ScaledConjugateGradients {
public:
    ScaledConjugateGradients(Objective& objective, arma::vec x, const TrainingOptions& options)
        : objective_(objective), run_{std::move(x), options} {
        error_ = errorAt(run_.x);
        gradient_ = gradientAt(run_.x);
        direction_ = -gradient_;
    }

    /// Gives false once the run is over.
    bool cycle(std::int64_t number) {
        if (accepted_ && !probeCurvature()) return false;

        const double alpha = stepLength();
        const arma::vec step = alpha * direction_;
        const arma::vec trial = run_.x + step;
        const double trialError = errorAt(trial);
        const double errorChange = trialError - error_;
        const double agreement = 2 * errorChange / (alpha * mu_);  // 1 when the quadratic model is exact

        accepted_ = agreement >= 0;
        if (accepted_) {
            run_.x = trial;
            error_ = trialError;
        }
        report(number);
        adjustScale(agreement);
        return !accepted_ || (!run_.options.converged(step, errorChange) && turn());
    }

    Minimum finish() {
        if (run_.flog.empty()) run_.log(error_);
        run_.options.finalError = error_;
        return std::move(run_);
    }

private:
    double errorAt(const arma::vec& x) {
        ++run_.options.errorEvaluations;
        return objective_.neterrcompile(x);
    }

    arma::vec gradientAt(const arma::vec& x) {
        ++run_.options.gradientEvaluations;
        return objective_.netgradcompile(x);
    }

    /// Gives false when the direction has vanished.
    bool probeCurvature() {
        if (arma::dot(direction_, gradient_) >= 0) direction_ = -gradient_;
        mu_ = arma::dot(direction_, gradient_);
        kappa_ = arma::dot(direction_, direction_);
        if (kappa_ < arma::datum::eps) return false;

        const double sigma = sigma0 / std::sqrt(kappa_);
        theta_ = arma::dot(direction_, gradientAt(run_.x + sigma * direction_) - gradient_) / sigma;
        return true;
    }

    /// Raises the scale where that is needed to make the curvature positive.
    double stepLength() {
        double delta = theta_ + beta_ * kappa_;
        if (delta <= 0) {
            delta = beta_ * kappa_;
            beta_ -= theta_ / kappa_;
        }
        return -mu_ / delta;
    }

    void adjustScale(double agreement) {
        if (agreement < 0.25) beta_ = std::min(4 * beta_, betamax);
        if (agreement > 0.75) beta_ = std::max(beta_ / 2, betamin);
    }

    /// Finds the direction that follows an accepted step; gives false at a zero gradient.
    bool turn() {
        const arma::vec previous = std::exchange(gradient_, gradientAt(run_.x));
        if (arma::dot(gradient_, gradient_) == 0) return false;

        if (++stepsSinceRestart_ == run_.x.n_elem) {
            direction_ = -gradient_;
            stepsSinceRestart_ = 0;
        } else {
            const double gamma = arma::dot(previous - gradient_, gradient_) / mu_;
            direction_ = gamma * direction_ - gradient_;
        }
        return true;
    }

    void report(std::int64_t number) {
        run_.log(error_);
        run_.scalelog.push_back(beta_);
        if (run_.options.display == Display::EveryCycle) {
            fmt::print("Cycle {:4}  Error {:11.6f}  Scale {:e}\n", number, error_, beta_);
        }
    }

    Objective& objective_;
    Minimum run_;
    double error_ = 0;  ///< at the current point, like the gradient
    arma::vec gradient_;
    arma::vec direction_;
    bool accepted_ = true;  ///< whether the last step was
    arma::uword stepsSinceRestart_ = 0;
    double beta_ = 1;   ///< the scale, which is added to the curvature
    double mu_ = 0;     ///< slope along the direction
    double kappa_ = 0;  ///< squared length of the direction
    double theta_ = 0;  ///< curvature along the direction
};

}  // namespace

Minimum scgcompile(Objective& objective, arma::vec x, const TrainingOptions& options, Progress& progress) {
    ScaledConjugateGradients search(objective, std::move(x), options);
    Steps steps(progress, options.cycleLimit(), minimiserMessage);
    for (std::int64_t cycle = 1; options.allowsCycle(cycle); ++cycle) {
        if (!search.cycle(cycle)) break;
        steps.advance();
    }
    return search.finish();
}

}  // namespace brevak::networks
