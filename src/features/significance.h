#pragma once

#include <cstddef>

namespace brevak::features {

/// The two-sided p-value of the coefficient `r` of `samples` samples, by Student's t test of zero
/// correlation. Accurate far into the tail. NaN for a NaN coefficient and for fewer than three samples.
double pValue(double r, std::size_t samples);

}  // namespace brevak::features
