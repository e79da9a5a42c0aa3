#include "platform/plot/axes.h"

#include <QApplication>

#include "platform/plot/chart.h"

namespace brevak {

Axes::Axes(QWidget* parent) : QWidget(parent), chart_(new Chart(plot_, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chart_->installEventFilter(this);
}

Axes::~Axes() {
    delete chart_;  // before the plot that it refers to
}

void Axes::draw(Plot plot) {
    plot_ = std::move(plot);
    chart_->invalidate();
}

void Axes::change(const std::function<void(Plot&)>& edit) {
    chart_->invalidate();
    edit(plot_);
}

QImage Axes::image() {
    return grab().toImage();
}

void Axes::resizeEvent(QResizeEvent*) {
    chart_->invalidate();  // the legend wraps to the width
    chart_->resize(size());
}

bool Axes::eventFilter(QObject*, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        if (!press && plot_.zoom) chart_->invalidate();  // zooms out
        return plot_.zoom;
    }

    if (press) {
        pressedAt_ = mouse->pos();
        if (chart_->covers(mouse->pos())) emit pressedInside();
    } else if (const std::optional<QPoint> start = std::exchange(pressedAt_, std::nullopt)) {
        if (plot_.zoom && (mouse->pos() - *start).manhattanLength() >= QApplication::startDragDistance())
            return false;
        chart_->selectionRect()->cancel();
        if (chart_->covers(mouse->pos())) emit clickedInside();
    }
    return false;
}

}  // namespace brevak
