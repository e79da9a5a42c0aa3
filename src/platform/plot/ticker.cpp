#include "platform/plot/ticker.h"

namespace brevak {
namespace {

QString labelFor(double position) {
    return QString::number(position + 0.0, 'g', std::abs(position) < 1e9 ? 10 : 5);
}

/// The smallest of 1, 2 and 5 times a power of ten that is at least `least`.
double roundStep(double least) {
    const double power = std::pow(10, std::floor(std::log10(least)));
    for (const double factor : {1, 2, 5}) {
        if (factor * power >= least) return factor * power;
    }
    return 10 * power;
}

LabelledTicks roundTicks(Range range, double step) {
    constexpr int most = 50;
    LabelledTicks ticks;
    const double first = std::ceil(range.lower / step - 1e-9);
    for (int i = 0; i < most && (first + i) * step <= range.upper + step * 1e-9; ++i) {
        ticks.positions << std::clamp((first + i) * step, range.lower, range.upper);
        ticks.labels << labelFor((first + i) * step);
    }
    return ticks;
}

LabelledTicks givenTicks(const Ticks& given, Range range) {
    LabelledTicks ticks;
    for (std::size_t i = 0; i < given.positions.size(); ++i) {
        const double position = given.positions[i];
        if (!(position >= range.lower && position <= range.upper)) continue;
        ticks.positions << position;
        ticks.labels << (i < given.labels.size() ? QString::fromStdString(given.labels[i])
                                                 : labelFor(position));
    }
    return ticks;
}

}  // namespace

LabelledTicks ticksFor(const Axis& axis, Range range, bool whole, double length, Qt::Orientation orientation,
                       const QFontMetrics& metrics) {
    const bool horizontal = orientation == Qt::Horizontal;
    const double unitsPerPixel = range.size() / std::max(length, 1.0);
    const double step = roundStep(unitsPerPixel * (horizontal ? 55 : 32));
    const LabelledTicks all =
        axis.ticks ? givenTicks(*axis.ticks, range) : roundTicks(range, whole ? std::max(step, 1.0) : step);

    // A label needs its own extent and a gap, so that neighbours never touch.
    constexpr int horizontalGap = 8;
    constexpr int verticalGap = 2;
    int room = metrics.height() + verticalGap;
    for (const QString& label : all.labels) {
        if (horizontal) room = std::max(room, metrics.horizontalAdvance(label) + horizontalGap);
    }
    LabelledTicks fitting;
    for (qsizetype i = 0; i < all.positions.size(); ++i) {
        if (i > 0 && std::abs(all.positions[i] - fitting.positions.back()) < room * unitsPerPixel) continue;
        fitting.positions << all.positions[i];
        fitting.labels << all.labels[i];
    }
    return fitting;
}

}  // namespace brevak
