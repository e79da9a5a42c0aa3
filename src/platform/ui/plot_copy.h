#pragma once

#include "platform/plot/axes.h"
#include "platform/ui/window.h"

namespace brevak {

/// The plot copy: shows what `source` shows, or `plot` in its place, in a window of its own, which lives
/// until it is closed, and puts a picture of it on the clipboard.
void enlarge(const Axes& source);
Axes& enlarge(const Axes& source, Plot plot);

/// The same for a plot that no window shows yet. `axesTag` names the new plot.
Axes& showPlotCopy(const QString& title, Plot plot, const QString& axesTag = "axes");

/// Only shows the plot in such a window, and leaves the clipboard alone.
Axes& showPlot(const QString& title, Plot plot);

}  // namespace brevak
