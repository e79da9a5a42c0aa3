#pragma once

#include "platform/plot/brushes.h"
#include "platform/plot/projection.h"

namespace brevak {

/// A picture of `area` that holds the surface, with colours interpolated across its faces and the nearest
/// face in front. The rest is transparent.
QImage rasterise(const Surface& surface, const Projection& projection, const QRect& area,
                 const Palette& palette);

}  // namespace brevak
