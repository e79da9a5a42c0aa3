#include "platform/plot/flat_scene.h"

#include "platform/plot/brushes.h"

namespace brevak {
namespace {

/// From values to pixels along one axis.
class Scale {
public:
    Scale(Range values, double from, double to, bool reversed)
        : lower_(values.lower),
          origin_(reversed ? to : from),
          factor_((reversed ? from - to : to - from) / values.size()) {}

    double operator()(double value) const {
        constexpr double farthest = 1e6;  // keeps what lies far outside within Qt's integer coordinates
        return std::clamp(origin_ + (value - lower_) * factor_, -farthest, farthest);
    }

private:
    double lower_, origin_, factor_;
};

class FlatScene {
public:
    FlatScene(QPainter& painter, const QRect& area, const Plot& plot, const Limits& limits)
        : painter_(painter),
          area_(area),
          x_(limits.x, area.left(), area.left() + area.width(), plot.x.reversed),
          y_(limits.y, area.bottom(), area.bottom() - area.height(), plot.y.reversed),
          palette_(plot.colourMap, limits.colour) {}

    void operator()(const Line& line) {
        paintPolyline(painter_, line, pointsOf(line));
        if (line.symbol == Symbol::None || !line.visible) return;
        stampAll(Stamp(painter_, line.symbol, line.colour, line.symbolSize, false), line.y.n_elem,
                 pointsOf(line));
    }

    void operator()(const Markers& markers) {
        stampAll(
            Stamp(painter_, markers.symbol, markers.colour, markers.size, markers.filled, markers.edgeWidth),
            markers.y.n_elem, pointsOf(markers));
    }

    void operator()(const Texts& texts) { paintTexts(painter_, texts, pointsOf(texts)); }

    void operator()(const Bars& bars) {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        const double width = bars.width / static_cast<double>(bars.heights.n_cols);
        for (arma::uword column = 0; column < bars.heights.n_cols; ++column) {
            const QColor colour = toQColor(barColour(bars, column));
            for (arma::uword row = 0; row < bars.heights.n_rows; ++row) {
                const double left =
                    coordinate(bars.x, row) - bars.width / 2 + static_cast<double>(column) * width;
                const double height = bars.heights(row, column);
                if (!std::isfinite(left) || !std::isfinite(height) || height == 0) continue;
                painter_.fillRect(bars.horizontal ? pixels({0, height}, {left, left + width})
                                                  : pixels({left, left + width}, {0, height}),
                                  colour);
            }
        }
    }

    void operator()(const ErrorBars& bars) {
        constexpr double whisker = 3;
        painter_.setPen(penFor(bars.colour, LineStyle::Solid, 1));
        for (arma::uword i = 0; i < std::min(bars.y.n_elem, bars.error.n_elem); ++i) {
            const auto low = point(coordinate(bars.x, i), bars.y[i] - bars.error[i]);
            const auto high = point(coordinate(bars.x, i), bars.y[i] + bars.error[i]);
            if (!low || !high) continue;
            painter_.drawLine(*low, *high);
            for (const QPointF end : {*low, *high})
                painter_.drawLine(end - QPointF(whisker, 0), end + QPointF(whisker, 0));
        }
    }

    void operator()(const Polygon& polygon) {
        QPolygonF corners;
        for (arma::uword i = 0; i < polygon.y.n_elem; ++i) {
            if (const auto corner = point(coordinate(polygon.x, i), polygon.y[i])) corners << *corner;
        }
        painter_.setPen(penFor(polygon.edge, polygon.edgeStyle, 1));
        painter_.setBrush(toQColor(polygon.fill));
        painter_.drawPolygon(corners);
    }

    void operator()(const Cells& cells) {
        if (cells.values.is_empty()) return;
        const std::vector<qint64> columns =
            cellsAlong(x_, cells.xEdges(), cells.values.n_cols, area_.left(), area_.width());
        const std::vector<qint64> rows =
            cellsAlong(y_, cells.yEdges(), cells.values.n_rows, area_.top(), area_.height());
        constexpr arma::uword smallestOutlined = 6;
        const bool outlined = cells.outlined && cells.values.n_cols * smallestOutlined <= columns.size() &&
                              cells.values.n_rows * smallestOutlined <= rows.size();

        const QRgb missing = cells.missing ? toQColor(*cells.missing).rgb() : 0;
        QImage image(area_.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (rows[y] < 0 || columns[x] < 0) continue;
                const bool edge = outlined && ((y > 0 && rows[y] != rows[y - 1]) ||
                                               (x > 0 && columns[x] != columns[x - 1]));
                const double value = cells.values.at(rows[y], columns[x]);
                line[x] = edge ? frameColour.rgb() : std::isnan(value) ? missing : palette_(value);
            }
        }
        painter_.drawImage(area_.topLeft(), image);
    }

    void operator()(const Surface&) {}

private:
    std::optional<QPointF> point(double x, double y) const {
        if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
        return QPointF(x_(x), y_(y));
    }

    template <class Points>
    PointAt pointsOf(const Points& points) const {
        return [this, &points](arma::uword i) { return point(coordinate(points.x, i), points.y[i]); };
    }

    /// At least one pixel each way.
    QRect pixels(Range x, Range y) const {
        const QPoint a = QPointF(x_(x.lower), y_(y.lower)).toPoint();
        const QPoint b = QPointF(x_(x.upper), y_(y.upper)).toPoint();
        return {std::min(a.x(), b.x()), std::min(a.y(), b.y()) + 1, std::max(std::abs(a.x() - b.x()), 1),
                std::max(std::abs(a.y() - b.y()), 1)};
    }

    /// The cell under each of `length` pixels from `first`, or -1.
    static std::vector<qint64> cellsAlong(const Scale& scale, Range edges, arma::uword count, int first,
                                          int length) {
        const double start = scale(edges.lower);
        const double cellSize = (scale(edges.upper) - start) / static_cast<double>(count);
        std::vector<qint64> cells(std::max(length, 0), -1);
        for (int pixel = 0; pixel < length; ++pixel) {
            const double cell = (first + pixel + 0.25 - start) / cellSize;
            if (cell >= 0 && cell < static_cast<double>(count)) cells[pixel] = static_cast<qint64>(cell);
        }
        return cells;
    }

    /// Stamps each pixel once, however many points fall on it.
    void stampAll(const Stamp& stamp, arma::uword count, const PointAt& pointAt) {
        const QRect reach = area_.adjusted(-2, -2, 2, 2);
        std::vector<bool> stamped(static_cast<std::size_t>(reach.width()) * reach.height());
        std::vector<QPoint> centres;
        for (arma::uword i = 0; i < count; ++i) {
            const std::optional<QPointF> centre = pointAt(i);
            if (!centre || !reach.contains(centre->toPoint())) continue;
            const QPoint pixel = centre->toPoint() - reach.topLeft();
            auto done = stamped[static_cast<std::size_t>(pixel.y()) * reach.width() + pixel.x()];
            if (!done) centres.push_back(centre->toPoint());
            done = true;
        }
        stamp.paintAll(painter_, centres);
    }

    QPainter& painter_;
    QRect area_;
    Scale x_;
    Scale y_;
    Palette palette_;
};

}  // namespace

void paintFlatScene(QPainter& painter, const QRect& area, const Plot& plot, const Limits& limits) {
    if (area.isEmpty()) return;
    FlatScene scene(painter, area, plot, limits);
    for (const PlotItem& item : plot.items) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        std::visit(scene, item);
        painter.restore();
    }
}

Colour barColour(const Bars& bars, std::size_t column) {
    return column < bars.colours.size() ? bars.colours[column] : seriesColour(column);
}

}  // namespace brevak
