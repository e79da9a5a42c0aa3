#include "platform/plot/brushes.h"

#include <array>
#include <unordered_map>

namespace brevak {
namespace {

void strokeRun(QPainter& painter, const QPolygonF& run, QPen pen) {
    // Qt strokes a thick line by cutting its outline, at a cost that follows the line's length in pixels: a
    // few hundred jagged samples across the plot took a tenth of a second, for their joints or their dashes.
    constexpr qsizetype mostJoined = 200;          // points of a thick solid line drawn with its joints
    constexpr double longestJoined = 3'000;        // and its pixels of length
    constexpr double longestThickDashes = 10'000;  // pixels of a dashed line drawn thick
    constexpr double longestThick = 40'000;        // a line this long fills the plot
    double length = 0;
    for (qsizetype i = 1; i < run.size(); ++i) length += (run[i] - run[i - 1]).manhattanLength();
    const bool solid = pen.style() == Qt::SolidLine;
    if ((length > longestThick && (pen.widthF() < 2 || !solid)) || (length > longestThickDashes && !solid))
        pen.setWidth(1);
    painter.setPen(pen);
    if ((run.size() <= mostJoined && length <= longestJoined) || pen.widthF() <= 1 || !solid)
        return painter.drawPolyline(run);
    // Segment by segment, with round ends to close the joints.
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    for (qsizetype i = 1; i < run.size(); ++i) painter.drawLine(run[i - 1], run[i]);
}

QPolygonF pentagram(double outer) {
    constexpr int corners = 10;
    constexpr double innerShare = 0.4;
    QPolygonF outline;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * arma::datum::pi * i / corners;
        outline << QPointF(std::sin(angle), -std::cos(angle)) * (i % 2 == 0 ? outer : outer * innerShare);
    }
    return outline;
}

void paintSymbol(QPainter& painter, Symbol symbol, double r) {
    const double diagonal = r * 0.8;
    if (symbol == Symbol::Cross || symbol == Symbol::Star) {
        painter.drawLines({QLineF(-diagonal, -diagonal, diagonal, diagonal),
                           QLineF(-diagonal, diagonal, diagonal, -diagonal)});
    }
    if (symbol == Symbol::Plus || symbol == Symbol::Star)
        painter.drawLines({QLineF(-r, 0, r, 0), QLineF(0, -r, 0, r)});
    switch (symbol) {
        case Symbol::Point: painter.drawEllipse(QPointF(), r / 2.5, r / 2.5); break;
        case Symbol::Circle: painter.drawEllipse(QPointF(), r, r); break;
        case Symbol::Square: painter.drawRect(QRectF(-r, -r, 2 * r, 2 * r)); break;
        case Symbol::Diamond:
            painter.drawPolygon(QPolygonF({{-r, 0}, {0, -1.2 * r}, {r, 0}, {0, 1.2 * r}}));
            break;
        case Symbol::Triangle:
            painter.drawPolygon(QPolygonF({{-r, diagonal}, {0, -r}, {r, diagonal}}));
            break;
        case Symbol::Pentagram: painter.drawPolygon(pentagram(1.2 * r)); break;
        default: break;
    }
}

}  // namespace

QColor toQColor(Colour colour) {
    const auto part = [](double value) { return value > 0 ? static_cast<float>(std::min(value, 1.0)) : 0.F; };
    return QColor::fromRgbF(part(colour.red), part(colour.green), part(colour.blue));
}

QPen penFor(Colour colour, LineStyle style, double width) {
    constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::NoPen};
    return {toQColor(colour), width, styles[static_cast<int>(style)], Qt::FlatCap, Qt::RoundJoin};
}

void paintPolyline(QPainter& painter, const Line& line, const PointAt& pointAt) {
    if (line.style == LineStyle::None || !line.visible) return;
    // All that lies beyond one side of the plot counts as one pixel column.
    const QRectF area = painter.clipBoundingRect().adjusted(-line.width - 2, 0, line.width + 2, 0);
    const auto column = [&](QPointF point) { return std::clamp(point.x(), area.left(), area.right()); };
    const QPen pen = penFor(line.colour, line.style, line.width);
    QPolygonF run;
    QPointF top, bottom, last;  // of the points that follow run.back() in its pixel column
    int skipped = 0;
    const auto closeColumn = [&] {
        if (skipped > 1) run << top << bottom;
        if (skipped > 0) run << last;
        skipped = 0;
    };
    for (arma::uword i = 0; i <= line.y.n_elem; ++i) {
        const std::optional<QPointF> point = i < line.y.n_elem ? pointAt(i) : std::nullopt;
        if (point && !run.isEmpty() && std::abs(column(*point) - column(run.back())) < 1) {
            if (skipped == 0 || point->y() < top.y()) top = *point;
            if (skipped == 0 || point->y() > bottom.y()) bottom = *point;
            last = *point;
            ++skipped;
            continue;
        }
        closeColumn();
        if (point) {
            run << *point;
        } else if (!run.isEmpty()) {
            // A point with no neighbour would be invisible.
            if (run.size() == 1) Stamp(painter, Symbol::Point, line.colour, 7, true).paint(painter, run[0]);
            strokeRun(painter, std::exchange(run, {}), pen);
        }
    }
}

namespace {

/// The rectangles of the texts drawn so far, in buckets of the screen, so that a dense plot checks each new
/// text against its neighbours only.
class Occupied {
public:
    bool covers(const QRectF& box) const {
        bool found = false;
        forCells(box, [&](std::int64_t cell) {
            if (const auto bucket = boxes_.find(cell); bucket != boxes_.end()) {
                found = found || std::ranges::any_of(bucket->second, [&](const QRectF& other) {
                            return other.intersects(box);
                        });
            }
        });
        return found;
    }

    void add(const QRectF& box) {
        forCells(box, [&](std::int64_t cell) { boxes_[cell].push_back(box); });
    }

private:
    static constexpr double cellSize = 48;

    static void forCells(const QRectF& box, const auto& visit) {
        const auto first = [](double place) {
            return static_cast<std::int64_t>(std::floor(place / cellSize));
        };
        for (std::int64_t x = first(box.left()); x <= first(box.right()); ++x) {
            for (std::int64_t y = first(box.top()); y <= first(box.bottom()); ++y) visit(x * (1 << 20) + y);
        }
    }

    std::unordered_map<std::int64_t, std::vector<QRectF>> boxes_;
};

}  // namespace

void paintTexts(QPainter& painter, const Texts& texts, const PointAt& pointAt) {
    if (!texts.visible) return;
    QFont font = painter.font();
    font.setPointSizeF(std::max(texts.fontSize, 1.0));
    font.setBold(texts.bold);
    font.setItalic(texts.italic);
    painter.setFont(font);
    painter.setPen(toQColor(texts.colour));

    const QFontMetricsF metrics(font);
    const QRectF area = painter.clipBoundingRect();
    constexpr double gap = 5;  ///< between a point and its label, in pixels
    Occupied occupied;
    const arma::uword count =
        texts.texts.empty() ? texts.y.n_elem : std::min<arma::uword>(texts.y.n_elem, texts.texts.size());
    for (arma::uword i = 0; i < count; ++i) {
        const std::optional<QPointF> point = pointAt(i);
        if (!point || !area.contains(*point)) continue;
        const QString text =
            texts.texts.empty() ? QString::number(i + 1) : QString::fromStdString(texts.texts[i]);
        const double width = metrics.horizontalAdvance(text);
        // The baseline's start. A label goes to the right of its point and above it, unless that side would
        // leave the frame.
        QPointF start =
            texts.centred ? *point + QPointF(-width / 2, metrics.capHeight() / 2) : *point + QPointF(gap, -3);
        if (!texts.centred) {
            if (start.x() + width > area.right()) start.setX(point->x() - gap - width);
            if (start.y() - metrics.ascent() < area.top()) start.setY(point->y() + 3 + metrics.capHeight());
        }
        const QRectF box(start.x(), start.y() - metrics.ascent(), width,
                         metrics.ascent() + metrics.descent());
        if (texts.thinned) {
            const QRectF spaced = box.adjusted(-2, 0, 2, 0);  // so that two numbers do not read as one
            if (occupied.covers(spaced)) continue;
            occupied.add(spaced);
        }
        painter.drawText(start, text);
    }
}

Stamp::Stamp(const QPainter& painter, Symbol symbol, Colour colour, double size, bool filled,
             double edgeWidth) {
    constexpr double largest = 200;
    size = size > 1 ? std::min(size, largest) : 1;
    radius_ = static_cast<int>(size * 0.6 + edgeWidth) + 1;
    const double ratio = painter.device()->devicePixelRatio();
    image_ = QImage(QSize(2 * radius_ + 1, 2 * radius_ + 1) * ratio, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::transparent);

    QPainter own(&image_);
    own.setRenderHint(QPainter::Antialiasing);
    own.translate(radius_ + 0.5, radius_ + 0.5);
    colour_ = toQColor(colour);
    own.setPen(QPen(colour_, edgeWidth));
    if (filled || symbol == Symbol::Point) own.setBrush(toQColor(colour));
    paintSymbol(own, symbol, size / 2);
}

void Stamp::paint(QPainter& painter, QPointF centre) const {
    painter.drawImage(centre.toPoint() - QPoint(radius_, radius_), image_);
}

void Stamp::paintAll(QPainter& painter, const std::vector<QPoint>& centres) const {
    // Each stamp is the one colour at its own opacity, so the stamps laid over one another in any order leave
    // that colour at one opacity: 1 less the product of 1 less each one's. Their layer drawn once shows what
    // they show drawn one by one, but for rounding: a blend rounds each channel to 8 bits, so where many
    // overlap, the stamps drawn one by one drift a few units of 255 from this.
    constexpr std::size_t fewest = 64;
    const double ratio = image_.devicePixelRatio();
    const int scale = static_cast<int>(ratio);
    if (centres.size() < fewest || scale != ratio) {
        for (const QPoint centre : centres) paint(painter, centre);
        return;
    }
    QRect bounds(centres.front(), QSize(1, 1));
    for (const QPoint centre : centres) bounds |= QRect(centre, QSize(1, 1));
    const QPoint origin = bounds.topLeft() - QPoint(radius_, radius_);
    const int side = image_.width();  // in device pixels, as the layer
    const int width = (bounds.width() - 1) * scale + side;
    const int height = (bounds.height() - 1) * scale + side;

    // What each pixel of the stamp lets through, by row; a stamp's empty rows and columns are skipped.
    std::vector<float> through(static_cast<std::size_t>(side) * side);
    int left = side, right = 0, top = side, bottom = 0;
    for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            const int alpha = qAlpha(line[x]);
            through[static_cast<std::size_t>(y) * side + x] = 1.F - static_cast<float>(alpha) / 255.F;
            if (alpha == 0) continue;
            left = std::min(left, x), right = std::max(right, x + 1);
            top = std::min(top, y), bottom = std::max(bottom, y + 1);
        }
    }
    if (left >= right) return;

    std::vector<float> clear(static_cast<std::size_t>(width) * height, 1.F);
    for (const QPoint centre : centres) {
        const QPoint corner = (centre - QPoint(radius_, radius_) - origin) * scale;
        for (int y = top; y < bottom; ++y) {
            float* row = &clear[static_cast<std::size_t>(corner.y() + y) * width + corner.x()];
            const float* passes = &through[static_cast<std::size_t>(y) * side];
            for (int x = left; x < right; ++x) row[x] *= passes[x];
        }
    }

    QImage layer(width, height, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    const std::array<float, 4> channels{static_cast<float>(colour_.red()),
                                        static_cast<float>(colour_.green()),
                                        static_cast<float>(colour_.blue()), 255.F};
    const auto part = [&](int channel, float opacity) {
        return static_cast<int>(channels[channel] * opacity + 0.5F);  // rounded, as neither is negative
    };
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float opacity = 1.F - clear[static_cast<std::size_t>(y) * width + x];
            line[x] = opacity > 0
                          ? qRgba(part(0, opacity), part(1, opacity), part(2, opacity), part(3, opacity))
                          : 0;
        }
    }
    painter.drawImage(origin, layer);
}

Palette::Palette(const ColourMap& map, Range limits) : lower_(limits.lower) {
    for (const Colour& colour : map) entries_.push_back(toQColor(colour).rgb());
    if (entries_.empty()) entries_.push_back(qRgb(0, 0, 0));
    scale_ = static_cast<double>(entries_.size()) / limits.size();
}

}  // namespace brevak
