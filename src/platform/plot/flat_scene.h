#pragma once

#include <QPainter>

#include "platform/plot/limits.h"

namespace brevak {

/// Paints the items of a two-dimensional plot into `area`, which spans `limits`.
void paintFlatScene(QPainter& painter, const QRect& area, const Plot& plot, const Limits& limits);

/// The colour of one column of bars.
Colour barColour(const Bars& bars, std::size_t column);

}  // namespace brevak
