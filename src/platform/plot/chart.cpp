#include "platform/plot/chart.h"

#include "platform/plot/brushes.h"
#include "platform/plot/flat_scene.h"
#include "platform/plot/projection.h"
#include "platform/plot/solid_scene.h"
#include "platform/plot/ticker.h"

namespace brevak {
namespace {

/// QCustomPlot holds no range narrower than about 1e-280, so an axis over a range that narrow counts in a
/// unit of its own, a power of ten, and its ticks still say the real values.
double unitFor(Range range) {
    constexpr double narrowestHeld = 1e-250;
    if (!(range.size() < narrowestHeld)) return 1;
    return std::pow(10, std::floor(std::log10(range.size())));
}

class Ticker : public QCPAxisTicker {
public:
    Ticker(const QCPAxis& shown, Axis axis, bool whole, double unit)
        : shown_(shown), axis_(std::move(axis)), whole_(whole), unit_(unit) {}

    void generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& positions,
                  QVector<double>* subTicks, QVector<QString>* labels) override {
        // Ticks are chosen before the layout, so the frame's size is estimated from the widget's.
        const QSize size = shown_.parentPlot()->viewport().size() - QSize(70, 70);
        const double length = shown_.orientation() == Qt::Horizontal ? size.width() : size.height();
        const LabelledTicks ticks =
            ticksFor(axis_, {range.lower * unit_, range.upper * unit_}, whole_, length, shown_.orientation(),
                     QFontMetrics(shown_.tickLabelFont()));
        positions = ticks.positions;
        for (double& position : positions) position /= unit_;
        if (subTicks) subTicks->clear();
        if (labels) *labels = ticks.labels;
    }

private:
    const QCPAxis& shown_;
    Axis axis_;
    bool whole_;
    double unit_;  ///< of the axis's range
};

/// A legend that does not narrow the plot to its own width.
class Legend : public QCPLegend {
public:
    QSize maximumOuterSizeHint() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
};

/// A line of the legend: a small picture of an item, and its name.
class LegendEntry : public QCPAbstractLegendItem {
public:
    LegendEntry(QCPLegend* legend, const std::string& name, Line line, bool filled)
        : QCPAbstractLegendItem(legend),
          name_(QString::fromStdString(name)),
          line_(std::move(line)),
          filled_(filled) {}

    QSize minimumOuterSizeHint() const override {
        return QFontMetrics(font()).size(0, name_) + QSize(sampleWidth + 8, 2);
    }

protected:
    void draw(QCPPainter* painter) override {
        const QPointF middle(rect().left() + sampleWidth / 2.0, rect().center().y() + 1);
        painter->setAntialiasing(true);
        painter->setPen(penFor(line_.colour, line_.style, line_.width));
        painter->drawLine(middle - QPointF(sampleWidth / 2.0, 0), middle + QPointF(sampleWidth / 2.0, 0));
        painter->setAntialiasing(false);
        Stamp(*painter, line_.symbol, line_.colour, std::min(line_.symbolSize, 9.0), filled_)
            .paint(*painter, middle);
        painter->setFont(font());
        painter->setPen(brevak::textColour);
        painter->drawText(rect().adjusted(sampleWidth + 5, 0, 0, 0), Qt::AlignVCenter, name_);
    }

private:
    static constexpr int sampleWidth = 20;
    QString name_;
    Line line_;
    bool filled_;
};

}  // namespace

/// The plot's rectangle, which can shrink to give both axes one scale.
class Chart::Frame : public QCPAxisRect {
public:
    explicit Frame(Chart* chart) : QCPAxisRect(chart), chart_(*chart) {}

    void update(UpdatePhase phase) override {
        if (phase == upLayout) {
            mRect = mOuterRect.marginsRemoved(mMargins);
            if (chart_.plot_.equalScales && !mRect.isEmpty()) {
                const QSizeF units(axis(QCPAxis::atBottom)->range().size() * unitFor(chart_.limits_.x),
                                   axis(QCPAxis::atLeft)->range().size() * unitFor(chart_.limits_.y));
                const QPoint centre = mRect.center();
                mRect.setSize(units.scaled(mRect.size(), Qt::KeepAspectRatio).toSize().expandedTo({1, 1}));
                mRect.moveCenter(centre);
            }
        }
        QCPAxisRect::update(phase);
    }

private:
    const Chart& chart_;
};

class Chart::Scene : public QCPLayerable {
public:
    explicit Scene(Chart* chart) : QCPLayerable(chart, "main"), chart_(*chart) {}

protected:
    QRect clipRect() const override {
        return chart_.plot_.view ? chart_.frame_->outerRect() : chart_.frame_->rect();
    }
    void applyDefaultAntialiasingHint(QCPPainter*) const override {}

    void draw(QCPPainter* painter) override {
        painter->setFont(chart_.font());
        if (chart_.plot_.view) return paintSolidScene(*painter, clipRect(), chart_.plot_, chart_.limits_);
        Limits zoomed = chart_.limits_;
        const QCPRange x = chart_.frame_->axis(QCPAxis::atBottom)->range();
        const QCPRange y = chart_.frame_->axis(QCPAxis::atLeft)->range();
        const double xUnit = unitFor(chart_.limits_.x);
        const double yUnit = unitFor(chart_.limits_.y);
        zoomed.x = {x.lower * xUnit, x.upper * xUnit};
        zoomed.y = {y.lower * yUnit, y.upper * yUnit};
        paintFlatScene(*painter, clipRect(), chart_.plot_, zoomed);
    }

private:
    const Chart& chart_;
};

Chart::Chart(const Plot& plot, QWidget* parent) : QCustomPlot(parent), plot_(plot) {
    plotLayout()->clear();
    frame_ = new Frame(this);
    plotLayout()->addElement(0, 0, frame_);
    plotLayout()->setRowSpacing(0);
    margins_ = new QCPMarginGroup(this);
    frame_->setMarginGroup(QCP::msTop | QCP::msBottom, margins_);
    frame_->setRangeZoomAxes(frame_->axes());
    for (QCPAxis* axis : frame_->axes()) {
        axis->setLayer("axes");
        axis->grid()->setLayer("grid");
    }
    new Scene(this);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        if (std::exchange(stale_, false)) layOut();
    });
}

void Chart::invalidate() {
    stale_ = true;
    update();
}

void Chart::refresh() {
    if (stale_) replot(rpQueuedRefresh);
}

bool Chart::covers(QPoint pixel) {
    refresh();
    if (plot_.empty()) return false;
    return plot_.view
               ? solidProjection(frame_->outerRect(), plot_, limits_, QFontMetrics(font())).covers(pixel)
               : frame_->rect().contains(pixel);
}

void Chart::paintEvent(QPaintEvent* event) {
    refresh();
    QCustomPlot::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0xd3d9e0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Chart::layOut() {
    limits_ = limitsOf(plot_);
    plotLayout()->take(frame_);
    plotLayout()->clear();
    plotLayout()->setMargins({4, 6, 6, 2});

    if (!plot_.title.empty()) {
        QFont bold = font();
        bold.setBold(true);
        auto* title = new QCPTextElement(this, QString::fromStdString(plot_.title), bold);
        title->setTextColor(textColour);
        plotLayout()->addElement(0, 0, title);
    }
    addLegend(plotLayout()->rowCount());
    const int row = plotLayout()->rowCount();
    plotLayout()->addElement(row, 0, frame_);
    frame_->setMinimumMargins({12, row > 0 ? 6 : 10, 14, 12});
    if (plot_.colourBar) addColourBar(row);

    setUpAxis(frame_->axis(QCPAxis::atBottom), plot_.x, limits_.x, limits_.wholeX, !plot_.x.opposite);
    setUpAxis(frame_->axis(QCPAxis::atTop), plot_.x, limits_.x, limits_.wholeX, plot_.x.opposite);
    setUpAxis(frame_->axis(QCPAxis::atLeft), plot_.y, limits_.y, false, !plot_.y.opposite);
    setUpAxis(frame_->axis(QCPAxis::atRight), plot_.y, limits_.y, false, plot_.y.opposite);
    for (QCPAxis* axis : frame_->axes()) axis->setVisible(!plot_.view);
    setSelectionRectMode(plot_.zoom && !plot_.view ? QCP::srmZoom : QCP::srmNone);
}

void Chart::setUpAxis(QCPAxis* shown, const Axis& axis, Range range, bool whole, bool ticked) {
    const double unit = unitFor(range);
    shown->setRange(range.lower / unit, range.upper / unit);
    shown->setRangeReversed(axis.reversed);
    shown->setTicker(QSharedPointer<Ticker>::create(*shown, axis, whole, unit));
    shown->setNumberFormat("g");  // shows the ticker's labels as they are, as the box of a 3-D plot does
    const bool hasTicks = ticked && (!plot_.empty() || axis.ticks);
    shown->setTicks(hasTicks);
    shown->setTickLabels(hasTicks);
    shown->setSubTicks(false);
    shown->setTickLength(0, 4);
    shown->setTickLabelPadding(3);
    shown->setLabel(ticked ? QString::fromStdString(axis.label) : QString());
    shown->setBasePen(plot_.empty() ? gridColour : frameColour);
    shown->setTickPen(frameColour);
    shown->setTickLabelFont(font());
    shown->setLabelFont(font());
    shown->setTickLabelColor(textColour);
    shown->setLabelColor(textColour);
    shown->grid()->setVisible(hasTicks && axis.grid);
    shown->grid()->setPen(plot_.dottedGrid ? QPen(frameColour, 0, Qt::DotLine) : QPen(gridColour));
    shown->grid()->setZeroLinePen(Qt::NoPen);
}

// The legend stands above the frame, where it hides no data.
void Chart::addLegend(int row) {
    constexpr int mostEntries = 18;
    auto box = std::make_unique<Legend>();
    const auto add = [&](const std::string& name, Line sample, bool filled) {
        if (name.empty() || box->itemCount() >= mostEntries) return;
        if (!box->parentPlot()) plotLayout()->addElement(row, 0, box.get());
        box->addItem(new LegendEntry(box.get(), name, std::move(sample), filled));
    };
    box->setFont(font());
    box->setBorderPen(Qt::NoPen);
    box->setBrush(Qt::NoBrush);
    box->setMargins({56, 2, 14, 0});
    box->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    box->setWrap(std::max(2, width() / 130));

    for (const PlotItem& item : plot_.items) {
        if (const auto* line = std::get_if<Line>(&item)) {
            add(line->name,
                {.colour = line->colour, .style = line->style, .width = line->width, .symbol = line->symbol},
                false);
        } else if (const auto* markers = std::get_if<Markers>(&item)) {
            add(markers->name,
                {.colour = markers->colour, .style = LineStyle::None, .symbol = markers->symbol},
                markers->filled);
        } else if (const auto* bars = std::get_if<Bars>(&item)) {
            for (std::size_t i = 0; i < bars->names.size(); ++i) {
                add(bars->names[i],
                    {.colour = barColour(*bars, i), .style = LineStyle::None, .symbol = Symbol::Square},
                    true);
            }
        }
    }
    if (!box->parentPlot()) return;
    for (int i = 0; i < box->itemCount(); ++i) {
        if (auto* entry = box->item(i)) entry->setMaximumSize(entry->minimumOuterSizeHint() + QSize(24, 0));
    }
    box.release()->setLayer("legend");  // the layout owns it
    plotLayout()->setRowStretchFactor(row, 0.001);
}

void Chart::addColourBar(int row) {
    QMap<double, QColor> stops;
    const auto count = static_cast<double>(plot_.colourMap.size());
    for (std::size_t i = 0; i < plot_.colourMap.size(); ++i) {
        for (const double edge : {0.001, 0.999})
            stops[(static_cast<double>(i) + edge) / count] = toQColor(plot_.colourMap[i]);
    }
    QCPColorGradient gradient;
    gradient.setColorStops(stops);

    auto* bar = new QCPColorScale(this);
    if (plot_.colourBarBelow) {
        plotLayout()->addElement(row + 1, 0, bar);
        bar->setType(QCPAxis::atBottom);
        bar->setMinimumMargins({56, 6, 56, 0});
    } else {
        plotLayout()->addElement(row, 1, bar);
        bar->setMarginGroup(QCP::msTop | QCP::msBottom, margins_);
    }
    bar->setGradient(gradient);
    bar->setBarWidth(14);
    const double unit = unitFor(limits_.colour);
    bar->setDataRange({limits_.colour.lower / unit, limits_.colour.upper / unit});
    setUpAxis(bar->axis(), plot_.colourBar.value_or(Axis{}), limits_.colour, false, true);
    for (QCPAxis* side : bar->axis()->axisRect()->axes()) side->setBasePen(frameColour);
}

}  // namespace brevak
