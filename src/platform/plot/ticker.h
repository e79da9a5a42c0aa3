#pragma once

#include <QFontMetrics>
#include <QStringList>

#include "platform/plot/plot.h"

namespace brevak {

struct LabelledTicks {
    QList<double> positions;
    QStringList labels;
};

/// The ticks within `range` of an axis that is `length` pixels long: its own, thinned out until their labels
/// fit, or else round numbers, which are `whole` on request.
LabelledTicks ticksFor(const Axis& axis, Range range, bool whole, double length, Qt::Orientation orientation,
                       const QFontMetrics& metrics);

}  // namespace brevak
