#include "features/significance.h"

#include <boost/math/special_functions/beta.hpp>
#include <cmath>
#include <limits>

namespace brevak::features {

double pValue(double r, std::size_t samples) {
    if (std::isnan(r) || samples < 3) return std::numeric_limits<double>::quiet_NaN();

    // Both tails of t together are the incomplete beta function I(1 - r^2; freedom / 2, 1 / 2). Of its two
    // forms, take the one whose argument keeps its digits.
    constexpr boost::math::policies::policy<boost::math::policies::promote_double<false>> inDoubles;
    const double halfFreedom = static_cast<double>(samples - 2) / 2;
    if (r * r < 0.5) return boost::math::ibetac(0.5, halfFreedom, r * r, inDoubles);
    return boost::math::ibeta(halfFreedom, 0.5, (1 - r) * (1 + r), inDoubles);
}

}  // namespace brevak::features
