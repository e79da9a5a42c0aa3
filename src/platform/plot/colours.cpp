#include "platform/plot/colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace brevak {
namespace {

constexpr int mapEntries = 64;

}  // namespace

Colour seriesColour(std::size_t index) {
    constexpr std::array palette{colours::standard,        Colour{0.90, 0.49, 0.10}, Colour{0.18, 0.60, 0.30},
                                 Colour{0.80, 0.20, 0.22}, Colour{0.53, 0.36, 0.70}, Colour{0.10, 0.65, 0.72},
                                 Colour{0.55, 0.38, 0.26}};
    return palette[index % palette.size()];
}

Colour hsv2rgb(double hue, double saturation, double value) {
    const auto part = [&](double offset) {
        const double sector = std::fmod(offset + 6 * (hue - std::floor(hue)), 6);
        return value * (1 - saturation * std::clamp(std::min(sector, 4 - sector), 0.0, 1.0));
    };
    return {part(5), part(3), part(1)};
}

Colour classColour(double number, double count) {
    return hsv2rgb(number / count);
}

LabelColours::LabelColours(const std::vector<double>& labels) : count_(1) {
    double smallest = std::numeric_limits<double>::infinity();
    double largest = -smallest;
    for (const double label : labels) {
        if (!std::isfinite(label)) continue;
        smallest = std::min(smallest, label);
        largest = std::max(largest, label);
    }
    if (smallest <= largest) count_ = largest - smallest + 1;
}

Colour LabelColours::operator()(double label) const {
    return std::isfinite(label) ? classColour(label, count_) : colours::standard;
}

ColourMap rainbowMap() {
    ColourMap map;
    for (int entry = 1; entry <= mapEntries; ++entry) {
        const auto peakAt = [&](double quarter) {
            return std::clamp(1.5 - std::abs(4.0 * entry / mapEntries - quarter), 0.0, 1.0);
        };
        map.push_back({peakAt(3), peakAt(2), peakAt(1)});
    }
    return map;
}

ColourMap blueWhiteRedMap() {
    constexpr int half = mapEntries / 2;
    ColourMap map(mapEntries);
    for (int entry = 0; entry < half; ++entry) {
        const double t = entry / (half - 1.0);
        map[entry] = {t, t, 1};
        map[half + entry] = {1, 1 - t, 1 - t};
    }
    return map;
}

}  // namespace brevak
