#pragma once

#include <QWidget>
#include <functional>

#include "platform/plot/plot.h"

namespace brevak {

class Chart;

/// Shows a Plot. Painting waits for the next repaint, so many changes in a row cost one.
class Axes : public QWidget {
    Q_OBJECT

public:
    explicit Axes(QWidget* parent = nullptr);
    ~Axes() override;

    const Plot& plot() const { return plot_; }
    void draw(Plot plot);
    void clear() { draw({}); }
    /// Keeps the title and the axes with their labels.
    void clearItems() {
        change([](Plot& plot) { plot.items.clear(); });
    }
    /// Changes the plot in place.
    void change(const std::function<void(Plot&)>& edit);

    QImage image();

signals:
    /// The left button goes down, or comes up without a drag, within the limits of a plot that is not empty.
    void pressedInside();
    void clickedInside();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    Plot plot_;
    Chart* chart_;
    std::optional<QPoint> pressedAt_;
};

}  // namespace brevak
