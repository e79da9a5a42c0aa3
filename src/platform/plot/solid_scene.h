#pragma once

#include <QPainter>

#include "platform/plot/limits.h"
#include "platform/plot/projection.h"

namespace brevak {

/// The view of a plot's box in `area`, with room beside it for the axes' ticks and labels in this font.
Projection solidProjection(const QRect& area, const Plot& plot, const Limits& limits,
                           const QFontMetrics& metrics);

struct SolidTickLabel {
    QString text;
    QRectF box;  ///< that it is centred in
    QRectF ink;  ///< the part of the box that its glyphs cover
};

/// The tick labels that the box of a plot with a view shows in `area`, in this font, where it shows them.
std::vector<SolidTickLabel> solidTickLabels(const QRect& area, const Plot& plot, const Limits& limits,
                                            const QFontMetrics& metrics);

/// Paints a plot that has a view into `area`: its box with grids, ticks and labels, and then its surfaces,
/// lines, markers (the farthest first) and texts.
void paintSolidScene(QPainter& painter, const QRect& area, const Plot& plot, const Limits& limits);

}  // namespace brevak
