#include "platform/plot/solid_scene.h"

#include "platform/plot/surface_raster.h"
#include "platform/plot/ticker.h"

namespace brevak {
namespace {

constexpr int zAxis = 2;

/// The box of `text` that lies just beyond `point` in the direction `outward`, kept within `room`.
QRectF boxBeyond(QPointF point, QPointF outward, const QString& text, const QFontMetricsF& metrics,
                 const QRectF& room) {
    QRectF box({}, metrics.size(0, text));
    box.moveCenter(point + QPointF(outward.x() * box.width() / 2, outward.y() * box.height() / 2));
    box.moveLeft(std::max(std::min(box.left(), room.right() - box.width()), room.left()));
    box.moveBottom(std::min(box.bottom(), room.bottom()));
    return box;
}

/// Where an axis runs along the box: the edge that carries its ticks, the side that they point to, and the
/// ticks with the boxes of their labels.
struct AxisLayout {
    QLineF edge;
    QPointF outward;
    std::vector<double> places;  ///< of the ticks, as a coordinate of a BoxPoint
    std::vector<SolidTickLabel> labels;
    double widest = 0;  ///< of the labels, whether shown or not

    QPointF pixelAt(double place) const { return edge.pointAt(place + 0.5); }
};

class BoxLayout {
public:
    BoxLayout(const QRect& area, const Plot& plot, const Limits& limits, const QFontMetrics& metrics)
        : area_(area),
          plot_(plot),
          limits_(limits),
          metrics_(metrics),
          projection_(solidProjection(area, plot, limits, metrics)) {}

    const Projection& projection() const { return projection_; }
    const Axis& axis(int index) const { return index == 0 ? plot_.x : index == 1 ? plot_.y : plot_.z; }

    /// Nothing for an axis seen end on. A tick label that would cover one of an axis before it is left out,
    /// as where two axes meet at the front corner.
    std::array<std::optional<AxisLayout>, 3> axes() const {
        std::array<std::optional<AxisLayout>, 3> laidOut;
        std::vector<QRectF> taken;
        // Two labels side by side read as one number unless a space parts them.
        const double gap = QFontMetricsF(metrics_).horizontalAdvance(' ');
        for (int index = 0; index < 3; ++index) {
            laidOut[index] = layOut(index);
            if (!laidOut[index]) continue;
            std::vector<QRectF> own;
            for (SolidTickLabel& label : laidOut[index]->labels) {
                const QRectF spaced = label.ink.adjusted(-gap, -2, gap, 2);
                if (std::ranges::any_of(taken, [&](const QRectF& ink) { return ink.intersects(spaced); })) {
                    label.text.clear();
                } else {
                    own.push_back(label.ink);
                }
            }
            taken.insert(taken.end(), own.begin(), own.end());
        }
        return laidOut;
    }

private:
    /// The middle of the edge that carries an axis's ticks: of the four along it, the leftmost for z, else
    /// the lowest.
    BoxPoint tickEdge(int axis) const {
        std::vector<BoxPoint> edges;
        for (const auto& [first, second] : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
            BoxPoint& middle = edges.emplace_back();
            middle[(axis + 1) % 3] = first;
            middle[(axis + 2) % 3] = second;
        }
        return std::ranges::min(edges, {}, [&](const BoxPoint& middle) {
            const QPointF pixel = projection_.pixel(middle);
            return axis == zAxis ? pixel.x() : pixel.x() / 1000 - pixel.y();
        });
    }

    std::optional<AxisLayout> layOut(int index) const {
        BoxPoint from = tickEdge(index);
        BoxPoint to = from;
        from[index] = -0.5;
        to[index] = 0.5;
        AxisLayout layout{.edge = QLineF(projection_.pixel(from), projection_.pixel(to))};
        const QLineF& edge = layout.edge;
        constexpr double shortest = 24;
        if (!(edge.length() >= shortest)) return std::nullopt;

        QPointF& outward = layout.outward;
        outward = QPointF(-edge.dy(), edge.dx()) / edge.length();
        if (QPointF::dotProduct(outward, edge.center() - projection_.pixel({})) < 0) outward = -outward;
        const bool steep = std::abs(edge.dy()) > std::abs(edge.dx()) / 2;
        const LabelledTicks ticks = ticksFor(
            axis(index), projection_.range(index), index == 0 && limits_.wholeX,
            std::abs(steep ? edge.dy() : edge.dx()), steep ? Qt::Vertical : Qt::Horizontal, metrics_);
        const QFontMetricsF metrics(metrics_);
        for (qsizetype i = 0; i < ticks.positions.size(); ++i) {
            const double place = projection_.along(index, ticks.positions[i]);
            layout.places.push_back(place);
            const QString& text = ticks.labels[i];
            const QRectF box = boxBeyond(layout.pixelAt(place) + 7 * outward, outward, text, metrics, area_);
            // Centred in its box, a line of text has its baseline an ascent below the box's top.
            const QPointF origin(box.center().x() - metrics.horizontalAdvance(text) / 2,
                                 box.center().y() - metrics.height() / 2 + metrics.ascent());
            layout.labels.push_back({text, box, metrics.tightBoundingRect(text).translated(origin)});
            layout.widest = std::max<double>(layout.widest, metrics_.horizontalAdvance(text));
        }
        return layout;
    }

    QRect area_;
    const Plot& plot_;
    const Limits& limits_;
    QFontMetrics metrics_;
    Projection projection_;
};

class SolidScene {
public:
    SolidScene(QPainter& painter, const QRect& area, const Plot& plot, const Limits& limits)
        : painter_(painter),
          area_(area),
          plot_(plot),
          limits_(limits),
          layout_(area, plot, limits, painter.fontMetrics()),
          projection_(layout_.projection()) {}

    void paintBox() {
        painter_.setPen(gridColour.darker(112));
        painter_.setBrush(QColor(0xf8fafc));
        for (int axis = 0; axis < 3; ++axis) painter_.drawPolygon(projection_.backPlane(axis));
        const std::array<std::optional<AxisLayout>, 3> axes = layout_.axes();
        for (int index = 0; index < 3; ++index) {
            if (axes[index]) paintAxis(index, *axes[index]);
        }
    }

    void paintItems() {
        for (const PlotItem& item : plot_.items) {
            if (const auto* surface = std::get_if<Surface>(&item)) {
                const Palette palette(plot_.colourMap, limits_.colour);
                painter_.drawImage(area_.topLeft(), rasterise(*surface, projection_, area_, palette));
            } else if (const auto* line = std::get_if<Line>(&item)) {
                paintPolyline(painter_, *line, pointsOf(*line));
            }
        }
        paintMarkers();
        for (const PlotItem& item : plot_.items) {
            if (const auto* texts = std::get_if<Texts>(&item)) paintTexts(painter_, *texts, pointsOf(*texts));
        }
    }

private:
    template <class Points>
    std::optional<BoxPoint> inBox(const Points& points, arma::uword i) const {
        return projection_.inBox(coordinate(points.x, i), points.y[i],
                                 points.z.is_empty() ? 0 : coordinate(points.z, i));
    }

    template <class Points>
    PointAt pointsOf(const Points& points) const {
        return [this, &points](arma::uword i) {
            const std::optional<BoxPoint> point = inBox(points, i);
            return point ? std::optional(projection_.pixel(*point)) : std::nullopt;
        };
    }

    void paintMarkers() {
        struct Placed {
            double nearness;
            QPointF pixel;
            std::size_t stamp;
        };
        std::vector<Stamp> stamps;
        std::vector<Placed> placed;
        for (const PlotItem& item : plot_.items) {
            const auto* markers = std::get_if<Markers>(&item);
            if (!markers) continue;
            for (arma::uword i = 0; i < markers->y.n_elem; ++i) {
                const std::optional<BoxPoint> point = inBox(*markers, i);
                if (point)
                    placed.push_back(
                        {projection_.nearness(*point), projection_.pixel(*point), stamps.size()});
            }
            stamps.emplace_back(painter_, markers->symbol, markers->colour, markers->size, markers->filled,
                                markers->edgeWidth);
        }
        std::ranges::stable_sort(placed, {}, &Placed::nearness);
        for (const Placed& marker : placed) stamps[marker.stamp].paint(painter_, marker.pixel);
    }

    void paintGridLines(int axis, double place) {
        painter_.setPen(gridColour);
        for (const int plane : {(axis + 1) % 3, (axis + 2) % 3}) {
            BoxPoint from{-0.5, -0.5, -0.5};
            BoxPoint to{0.5, 0.5, 0.5};
            from[axis] = to[axis] = place;
            from[plane] = to[plane] = projection_.farEnd(plane);
            painter_.drawLine(projection_.pixel(from), projection_.pixel(to));
        }
    }

    void paintAxis(int index, const AxisLayout& layout) {
        const Axis& axis = layout_.axis(index);
        for (std::size_t i = 0; i < layout.places.size(); ++i) {
            const QPointF pixel = layout.pixelAt(layout.places[i]);
            if (axis.grid) paintGridLines(index, layout.places[i]);
            painter_.setPen(frameColour);
            painter_.drawLine(pixel, pixel + 4 * layout.outward);
            painter_.setPen(textColour);
            painter_.drawText(layout.labels[i].box, Qt::AlignCenter, layout.labels[i].text);
        }
        painter_.setPen(frameColour);
        painter_.drawLine(layout.edge);

        const QPointF outward = layout.outward;
        const double tickRoom = 12 + std::abs(outward.x()) * layout.widest +
                                std::abs(outward.y()) * painter_.fontMetrics().height();
        paintLabel(layout.edge.center() + tickRoom * outward, outward, QString::fromStdString(axis.label));
    }

    void paintLabel(QPointF point, QPointF outward, const QString& label) {
        painter_.setPen(textColour);
        const QFontMetricsF metrics(painter_.font());
        if (std::abs(outward.y()) > 0.1) {
            // Beside a slanting edge, a corner of a long label would reach back among the ticks.
            const double slant = std::abs(outward.x());
            const double reach = slant * (1 - slant) * metrics.horizontalAdvance(label) / 2;
            return painter_.drawText(boxBeyond(point + reach * outward, outward, label, metrics, area_),
                                     Qt::AlignCenter, label);
        }
        painter_.save();
        painter_.translate(std::max(point.x() - metrics.descent(), area_.left() + metrics.ascent()),
                           point.y());
        painter_.rotate(-90);
        painter_.drawText(QPointF(-metrics.horizontalAdvance(label) / 2, 0), label);
        painter_.restore();
    }

    QPainter& painter_;
    QRect area_;
    const Plot& plot_;
    const Limits& limits_;
    BoxLayout layout_;
    const Projection& projection_;
};

}  // namespace

Projection solidProjection(const QRect& area, const Plot& plot, const Limits& limits,
                           const QFontMetrics& metrics) {
    // The vertical axis needs its widest tick label, as seen along about half the height, and its label
    // turned upright, beside the box.
    constexpr double least = 64;
    const LabelledTicks ticks = ticksFor(plot.z, limits.z, false, area.height() / 2.0, Qt::Vertical, metrics);
    int widest = 0;
    for (const QString& label : ticks.labels) widest = std::max(widest, metrics.horizontalAdvance(label));
    const double needed = 7 + widest + 12 + (plot.z.label.empty() ? 0 : metrics.height() + 4);
    return {area, plot.view.value_or(View{}), limits, std::clamp(needed, least, area.width() / 3.0)};
}

std::vector<SolidTickLabel> solidTickLabels(const QRect& area, const Plot& plot, const Limits& limits,
                                            const QFontMetrics& metrics) {
    std::vector<SolidTickLabel> shown;
    for (const std::optional<AxisLayout>& axis : BoxLayout(area, plot, limits, metrics).axes()) {
        if (!axis) continue;
        for (const SolidTickLabel& label : axis->labels) {
            if (!label.text.isEmpty()) shown.push_back(label);
        }
    }
    return shown;
}

void paintSolidScene(QPainter& painter, const QRect& area, const Plot& plot, const Limits& limits) {
    if (area.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    SolidScene scene(painter, area, plot, limits);
    scene.paintBox();
    scene.paintItems();
}

}  // namespace brevak
