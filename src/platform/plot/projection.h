#pragma once

#include <QPolygonF>
#include <array>

#include "platform/plot/limits.h"

namespace brevak {

/// A place in the box of a 3-D plot: each coordinate from -0.5 to 0.5 between its axis's limits.
using BoxPoint = std::array<double, 3>;

/// The orthographic view of that box, stretched to fill an area.
class Projection {
public:
    /// `leftRoom` is kept free at the left of the area, for the vertical axis's ticks and label.
    Projection(const QRectF& area, View view, const Limits& limits, double leftRoom = 64);

    /// Nothing for a point that is not finite or lies outside the limits.
    std::optional<BoxPoint> inBox(double x, double y, double z) const;
    /// One coordinate of a BoxPoint.
    double along(int axis, double value) const {
        return (value - ranges_[axis].lower) / ranges_[axis].size() - 0.5;
    }
    const Range& range(int axis) const { return ranges_[axis]; }

    QPointF pixel(const BoxPoint& point) const {
        return centre_ + QPointF(dot(right_, point) * scale_.x(), -dot(up_, point) * scale_.y());
    }
    /// Larger is nearer to the viewer.
    double nearness(const BoxPoint& point) const { return dot(towardsViewer_, point); }
    /// The end of an axis, -0.5 or 0.5, that lies away from the viewer.
    double farEnd(int axis) const { return towardsViewer_[axis] >= 0 ? -0.5 : 0.5; }

    /// The face of the box at the far end of an axis. The three of them cover the whole projected box.
    QPolygonF backPlane(int axis) const;
    bool covers(QPointF pixel) const;

private:
    static double dot(const BoxPoint& a, const BoxPoint& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }

    std::array<Range, 3> ranges_;
    BoxPoint right_, up_, towardsViewer_;
    QPointF centre_, scale_;
};

}  // namespace brevak
