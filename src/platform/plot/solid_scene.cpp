#include "platform/plot/solid_scene.h"

#include "platform/plot/surface_raster.h"
#include "platform/plot/ticker.h"

namespace brevak {
namespace {

constexpr int zAxis = 2;

/// Draws `text` so that it lies just beyond `point` in the direction `outward`.
void paintBeyond(QPainter& painter, QPointF point, QPointF outward, const QString& text) {
    QRectF box({}, QFontMetricsF(painter.font()).size(0, text));
    box.moveCenter(point + QPointF(outward.x() * box.width() / 2, outward.y() * box.height() / 2));
    const QRectF room = painter.clipBoundingRect();
    box.moveLeft(std::max(std::min(box.left(), room.right() - box.width()), room.left()));
    box.moveBottom(std::min(box.bottom(), room.bottom()));
    painter.drawText(box, Qt::AlignCenter, text);
}

class SolidScene {
public:
    SolidScene(QPainter& painter, const QRect& area, const Plot& plot, const Limits& limits)
        : painter_(painter),
          area_(area),
          plot_(plot),
          limits_(limits),
          projection_(solidProjection(area, plot, limits, painter.fontMetrics())) {}

    void paintBox() {
        painter_.setPen(gridColour.darker(112));
        painter_.setBrush(QColor(0xf8fafc));
        for (int axis = 0; axis < 3; ++axis) painter_.drawPolygon(projection_.backPlane(axis));
        paintAxis(0, plot_.x, limits_.wholeX);
        paintAxis(1, plot_.y, false);
        paintAxis(zAxis, plot_.z, false);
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

    void paintAxis(int index, const Axis& axis, bool whole) {
        const BoxPoint middle = tickEdge(index);
        const auto pixelAt = [&](double place) {
            BoxPoint point = middle;
            point[index] = place;
            return projection_.pixel(point);
        };
        const QLineF edge(pixelAt(-0.5), pixelAt(0.5));
        constexpr double shortest = 24;
        if (!(edge.length() >= shortest)) return;  // seen end on

        QPointF outward = QPointF(-edge.dy(), edge.dx()) / edge.length();
        if (QPointF::dotProduct(outward, edge.center() - projection_.pixel({})) < 0) outward = -outward;
        const bool steep = std::abs(edge.dy()) > std::abs(edge.dx()) / 2;
        const LabelledTicks ticks =
            ticksFor(axis, projection_.range(index), whole, std::abs(steep ? edge.dy() : edge.dx()),
                     steep ? Qt::Vertical : Qt::Horizontal, painter_.fontMetrics());
        double widest = 0;
        for (qsizetype i = 0; i < ticks.positions.size(); ++i) {
            const double place = projection_.along(index, ticks.positions[i]);
            if (axis.grid) paintGridLines(index, place);
            painter_.setPen(frameColour);
            painter_.drawLine(pixelAt(place), pixelAt(place) + 4 * outward);
            painter_.setPen(textColour);
            paintBeyond(painter_, pixelAt(place) + 7 * outward, outward, ticks.labels[i]);
            widest = std::max<double>(widest, painter_.fontMetrics().horizontalAdvance(ticks.labels[i]));
        }
        painter_.setPen(frameColour);
        painter_.drawLine(edge);

        const double tickRoom =
            12 + std::abs(outward.x()) * widest + std::abs(outward.y()) * painter_.fontMetrics().height();
        paintLabel(edge.center() + tickRoom * outward, outward, QString::fromStdString(axis.label));
    }

    void paintLabel(QPointF point, QPointF outward, const QString& label) {
        painter_.setPen(textColour);
        const QFontMetricsF metrics(painter_.font());
        if (std::abs(outward.y()) > 0.1) {
            // Beside a slanting edge, a corner of a long label would reach back among the ticks.
            const double slant = std::abs(outward.x());
            const double reach = slant * (1 - slant) * metrics.horizontalAdvance(label) / 2;
            return paintBeyond(painter_, point + reach * outward, outward, label);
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
    Projection projection_;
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

void paintSolidScene(QPainter& painter, const QRect& area, const Plot& plot, const Limits& limits) {
    if (area.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    SolidScene scene(painter, area, plot, limits);
    scene.paintBox();
    scene.paintItems();
}

}  // namespace brevak
