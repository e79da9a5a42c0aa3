#include "platform/plot/plot.h"

#include "platform/plot/limits.h"

namespace brevak {

std::optional<Range> widenedRange(const arma::mat& values, double margin) {
    Extent extent;
    extent.include(values);
    const double span = extent.highest - extent.lowest;
    if (!(span > 0)) return std::nullopt;
    return Range{extent.lowest - margin * span, extent.highest + margin * span};
}

double markerSizeForArea(double area) {
    return std::sqrt(area) * pixelsPerPoint;
}

Ticks Ticks::numbered(std::size_t count, double offset) {
    Ticks ticks;
    for (std::size_t number = 1; number <= count; ++number) {
        ticks.positions.push_back(static_cast<double>(number) - offset);
        ticks.labels.push_back(std::to_string(number));
    }
    return ticks;
}

}  // namespace brevak
