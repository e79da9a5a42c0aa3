#pragma once

#include <qcustomplot.h>

#include "platform/plot/limits.h"

namespace brevak {

/// Lays a Plot out with QCustomPlot, which gives the frame, title, legend, colour bar and zoom. The items are
/// painted straight from the Plot, so that no data are copied.
class Chart : public QCustomPlot {
public:
    /// `plot` must outlive the chart.
    Chart(const Plot& plot, QWidget* parent);

    /// The plot has changed; it is laid out again at the next paint.
    void invalidate();
    /// Whether a pixel lies within the limits of a plot that shows something.
    bool covers(QPoint pixel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Frame;
    class Scene;

    void refresh();
    void layOut();
    void setUpAxis(QCPAxis* shown, const Axis& axis, Range range, bool whole, bool ticked);
    void addLegend(int row);
    void addColourBar(int row);

    const Plot& plot_;
    Limits limits_;
    Frame* frame_;
    QCPMarginGroup* margins_;
    bool stale_ = true;
};

}  // namespace brevak
