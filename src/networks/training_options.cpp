#include "networks/training_options.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

#include "platform/numeric/refusal.h"

namespace brevak::networks {

bool TrainingOptions::converged(const arma::mat& weightChanges, double errorChange) const {
    return std::abs(errorChange) < errorPrecision && std::ranges::all_of(weightChanges, [&](double change) {
               return std::abs(change) < weightPrecision;
           });
}

void TrainingOptions::printCycle(std::int64_t cycle, double error) const {
    if (display == Display::EveryCycle) fmt::print("Cycle {:4}  Error {:11.6f}\n", cycle, error);
}

void TrainingOptions::warnOutOfCycles() const {
    if (display != Display::Silent) fmt::print("Warning: Maximum number of iterations has been exceeded\n");
}

void requireFiniteData(const arma::mat& x, const arma::mat& t) {
    if (!x.is_finite() || !t.is_finite()) throw Refusal("The training data hold NaN or Inf.");
}

void requireFiniteResult(const arma::mat& values) {
    if (!values.is_finite()) throw NetworkNotFinite();
}

}  // namespace brevak::networks
