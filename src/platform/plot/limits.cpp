#include "platform/plot/limits.h"

namespace brevak {
namespace {

/// What the items need of one axis: `loose` values get a margin, `tight` ones may touch the frame.
struct Need {
    Extent loose;
    Extent tight;
};

void includeCoordinates(Extent& extent, const arma::vec& values, arma::uword count) {
    if (!values.is_empty()) return extent.include(values);
    if (count == 0) return;
    extent.include(1);
    extent.include(static_cast<double>(count));
}

struct Needs {
    Need x, y, z, colour;
    bool wholeX = true;

    template <class Points>
    void includePoints(const Points& points, bool tightX) {
        includeCoordinates(tightX ? x.tight : x.loose, points.x, points.y.n_elem);
        y.loose.include(points.y);
        if constexpr (requires { points.z; }) z.loose.include(points.z);
        wholeX =
            wholeX && std::ranges::all_of(points.x, [](double value) { return value == std::floor(value); });
    }

    void operator()(const Line& line) {
        includePoints(line, line.x.is_empty() && line.symbol == Symbol::None);
    }
    void operator()(const Markers& markers) { includePoints(markers, false); }
    void operator()(const Polygon& polygon) { includePoints(polygon, true); }
    void operator()(const Texts&) {}

    void operator()(const ErrorBars& bars) {
        includePoints(bars, false);
        if (bars.error.n_elem != bars.y.n_elem) return;
        y.loose.include(bars.y - bars.error);
        y.loose.include(bars.y + bars.error);
    }

    void operator()(const Bars& bars) {
        Need& along = bars.horizontal ? y : x;
        Need& height = bars.horizontal ? x : y;
        Extent positions;
        includeCoordinates(positions, bars.x, bars.heights.n_rows);
        along.tight.include(positions.lowest - 0.6);
        along.tight.include(positions.highest + 0.6);
        Extent heights;
        heights.include(bars.heights);
        constexpr double headroom = 1.05;
        for (const double end : {0.0, heights.lowest * headroom, heights.highest * headroom})
            height.tight.include(end);
        wholeX = wholeX && !bars.horizontal;
    }

    void operator()(const Cells& cells) {
        for (const double edge : {cells.xEdges().lower, cells.xEdges().upper}) x.tight.include(edge);
        for (const double edge : {cells.yEdges().lower, cells.yEdges().upper}) y.tight.include(edge);
        colour.tight.include(cells.values);
    }

    void operator()(const Surface& surface) {
        includeCoordinates(x.tight, surface.x, surface.z.n_cols);
        includeCoordinates(y.tight, surface.y, surface.z.n_rows);
        z.tight.include(surface.z);
        colour.tight.include(surface.z);
    }
};

/// A span keeps its own ends while they differ in more than the last digits, down to spans so narrow that
/// a pixel's share of them would no longer be a normal number.
Range usable(Range range) {
    constexpr double largest = 1e240;
    constexpr double narrowest = 1e-302;
    range = {std::clamp(range.lower, -largest, largest), std::clamp(range.upper, -largest, largest)};
    const double magnitude = std::max(std::abs(range.lower), std::abs(range.upper));
    if (range.size() > std::max(magnitude * 1e-12, narrowest)) return range;
    const double step = std::max(1.0, magnitude * 1e-3);
    return {range.lower - step, range.upper + step};
}

Range resolve(const std::optional<Range>& given, Need need) {
    if (given && std::isfinite(given->size()) && given->size() > 0) return usable(*given);
    constexpr double margin = 0.04;
    const double room = need.loose.highest * margin - need.loose.lowest * margin;
    need.tight.include(need.loose.lowest - room);
    need.tight.include(need.loose.highest + room);
    return need.tight.lowest <= need.tight.highest ? usable({need.tight.lowest, need.tight.highest})
                                                   : Range{};
}

}  // namespace

Limits limitsOf(const Plot& plot) {
    Needs needs;
    for (const PlotItem& item : plot.items) std::visit(needs, item);
    return {resolve(plot.x.limits, needs.x), resolve(plot.y.limits, needs.y), resolve(plot.z.limits, needs.z),
            resolve(plot.colourLimits, needs.colour), needs.wholeX};
}

}  // namespace brevak
