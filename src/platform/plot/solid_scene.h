#pragma once

#include <QPainter>

#include "platform/plot/limits.h"

namespace brevak {

/// Paints a plot that has a view into `area`: its box with grids, ticks and labels, and then its surfaces,
/// lines, markers (the farthest first) and texts.
void paintSolidScene(QPainter& painter, const QRect& area, const Plot& plot, const Limits& limits);

}  // namespace brevak
