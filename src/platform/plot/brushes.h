#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

#include "platform/plot/limits.h"

// The strokes that flat and three-dimensional plots share.

namespace brevak {

inline const QColor frameColour(0x7d8894);
inline const QColor gridColour(0xdfe4ea);
inline const QColor textColour(0x2b343e);

QColor toQColor(Colour colour);
QPen penFor(Colour colour, LineStyle style, double width);

/// The pixel of point `index`, or nothing if it has none.
using PointAt = std::function<std::optional<QPointF>(arma::uword index)>;

/// Joins the points. Runs within one pixel column shrink to their extremes, which keeps long lines quick.
void paintPolyline(QPainter& painter, const Line& line, const PointAt& pointAt);
void paintTexts(QPainter& painter, const Texts& texts, const PointAt& pointAt);

/// A marker, drawn once and then copied to each place.
class Stamp {
public:
    Stamp(const QPainter& painter, Symbol symbol, Colour colour, double size, bool filled,
          double edgeWidth = markerEdgeWidth);
    void paint(QPainter& painter, QPointF centre) const;
    /// The same at each of `centres`, in their order, as one image where they are many: a plot of 200,000
    /// samples holds some 80,000 markers, which one call each took 25 ms to draw.
    void paintAll(QPainter& painter, const std::vector<QPoint>& centres) const;

private:
    int radius_;
    QImage image_;
    QColor colour_;
};

/// Looks values up in a colour map; NaN is transparent.
class Palette {
public:
    Palette(const ColourMap& map, Range limits);

    QRgb operator()(double value) const {
        if (std::isnan(value)) return 0;
        const double last = static_cast<double>(entries_.size()) - 1;
        return entries_[static_cast<std::size_t>(std::clamp((value - lower_) * scale_, 0.0, last))];
    }

private:
    std::vector<QRgb> entries_;
    double lower_;
    double scale_;
};

}  // namespace brevak
