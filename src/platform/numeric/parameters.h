#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "platform/numeric/refusal.h"

namespace brevak {

/// Sets a model's `field` from a parameter, if that is given: raised to `lowest` and then lowered to
/// `highest`.
template <class Field>
void setParameter(Field& field, const std::optional<double>& given,
                  double lowest = std::numeric_limits<double>::lowest(),
                  double highest = std::numeric_limits<double>::max()) {
    if (!given) return;
    if (std::isnan(*given)) throw Refusal("A parameter is not a number.");
    field = static_cast<Field>(std::min(std::max(*given, lowest), highest));
}

}  // namespace brevak
