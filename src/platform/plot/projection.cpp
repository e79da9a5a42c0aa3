#include "platform/plot/projection.h"

#include <QtMath>

namespace brevak {

Projection::Projection(const QRectF& area, View view, const Limits& limits, double leftRoom)
    : ranges_{limits.x, limits.y, limits.z} {
    const double a = qDegreesToRadians(view.azimuth);
    const double e = qDegreesToRadians(view.elevation);
    right_ = {std::cos(a), std::sin(a), 0};
    up_ = {-std::sin(e) * std::sin(a), std::sin(e) * std::cos(a), std::cos(e)};
    towardsViewer_ = {std::cos(e) * std::sin(a), -std::cos(e) * std::cos(a), std::sin(e)};

    const QMarginsF roomForLabels(leftRoom, 10, 44, 42);
    const QRectF box = area.marginsRemoved(roomForLabels);
    const auto extent = [](const BoxPoint& unit) {
        return std::abs(unit[0]) + std::abs(unit[1]) + std::abs(unit[2]);
    };
    centre_ = box.center();
    scale_ = {box.width() / extent(right_), box.height() / extent(up_)};
}

std::optional<BoxPoint> Projection::inBox(double x, double y, double z) const {
    const BoxPoint point{along(0, x), along(1, y), along(2, z)};
    const bool inside =
        std::ranges::all_of(point, [](double value) { return std::abs(value) <= 0.5 + 1e-9; });
    return inside ? std::optional(point) : std::nullopt;
}

QPolygonF Projection::backPlane(int axis) const {
    QPolygonF corners;
    for (const auto& [first, second] : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
        BoxPoint corner{};
        corner[axis] = farEnd(axis);
        corner[(axis + 1) % 3] = first;
        corner[(axis + 2) % 3] = second;
        corners << pixel(corner);
    }
    return corners;
}

bool Projection::covers(QPointF pixel) const {
    return std::ranges::any_of(
        std::array{0, 1, 2}, [&](int axis) { return backPlane(axis).containsPoint(pixel, Qt::OddEvenFill); });
}

}  // namespace brevak
