#include <fmt/format.h>
#include <utility>

#include "networks/line_search.h"
#include "networks/minimisers.h"

namespace brevak::networks {
namespace {

/// The share of the predicted decrease that lets a full step pass without a line search.
constexpr double min_frac_change = 1e-4;
constexpr double defaultLinePrecision = 0.01;

/// The BFGS update for the step `p`, which changed the gradient by `v`. Skipped when they are nearly
/// orthogonal.
void updateInverseHessian(arma::mat& hessinv, const arma::vec& p, const arma::vec& v) {
    const double vdotp = arma::dot(v, p);
    if (!(vdotp * vdotp > arma::datum::eps * arma::dot(v, v) * arma::dot(p, p))) return;

    const arma::vec Gv = hessinv * v;
    const double vGv = arma::dot(v, Gv);
    const arma::vec u = p / vdotp - Gv / vGv;
    // Column by column, so that the three outer products are never held.
    for (arma::uword j = 0; j < p.n_elem; ++j) {
        hessinv.col(j) += p * (p[j] / vdotp) - Gv * (Gv[j] / vGv) + u * (vGv * u[j]);
    }
}

class QuasiNewton {
public:
    QuasiNewton(Objective& objective, arma::vec x, const TrainingOptions& options)
        : objective_(objective), run_{std::move(x), options} {
        evaluateError();
        evaluateGradient();
        step_ = -gradient_;
        hessinv_.eye(step_.n_elem, step_.n_elem);
        run_.log(error_);
        run_.options.finalError = error_;
    }

    /// Gives false once the run has converged.
    bool cycle(std::int64_t number) {
        const arma::vec start = run_.x;
        const double startError = error_;
        takeStep(start, startError);

        const bool converged = run_.options.converged(run_.x - start, error_ - startError);
        run_.options.finalError = converged ? error_ : startError;
        if (converged) return false;

        const arma::vec startGradient = gradient_;
        evaluateGradient();
        updateInverseHessian(hessinv_, step_, gradient_ - startGradient);
        step_ = -(hessinv_ * gradient_);

        if (run_.options.display == Display::EveryCycle) {
            fmt::print("Cycle {:4}  Function {:11.6f}\n", number, error_);
        }
        run_.log(error_);
        return true;
    }

    Minimum finish() { return std::move(run_); }

private:
    void evaluateError() {
        error_ = objective_.neterrcompile(run_.x);
        ++run_.options.errorEvaluations;
    }

    void evaluateGradient() {
        gradient_ = objective_.netgradcompile(run_.x);
        ++run_.options.gradientEvaluations;
    }

    /// Takes the full step, or the best one along its line when the full one gains too little.
    void takeStep(const arma::vec& start, double startError) {
        run_.x = start + step_;
        evaluateError();
        if (arma::dot(gradient_, step_) >= 0) {
            step_ = -step_;
            if (run_.options.display != Display::Silent) {
                fmt::print("Warning: search direction uphill in quasinew\n");
            }
        }
        if (error_ >= startError + min_frac_change * arma::dot(gradient_, step_))
            searchLine(start, startError);
    }

    void searchLine(const arma::vec& start, double startError) {
        const double asked = run_.options.linePrecision;
        const auto linefcompile = [&](double length) {
            return objective_.neterrcompile(start + length * step_);
        };
        const LineMinimum best = linemincompile(
            linefcompile, startError, {.weightPrecision = asked > 0 ? asked : defaultLinePrecision});

        run_.options.errorEvaluations += best.evaluations;
        run_.x = start + best.length * step_;
        step_ = run_.x - start;
        error_ = best.error;
    }

    Objective& objective_;
    Minimum run_;
    double error_ = 0;
    arma::vec gradient_;
    arma::vec step_;
    arma::mat hessinv_;  ///< approximates the inverse of the Hessian
};

}  // namespace

Minimum quasinewcompile(Objective& objective, arma::vec x, const TrainingOptions& options,
                        Progress& progress) {
    QuasiNewton search(objective, std::move(x), options);
    fmt::print("Quasi-Newton optimization begin:\n");
    Steps steps(progress, options.cycleLimit(), minimiserMessage);
    for (std::int64_t cycle = 1; options.allowsCycle(cycle); ++cycle) {
        if (!search.cycle(cycle)) break;
        steps.advance();
    }
    return search.finish();
}

}  // namespace brevak::networks
