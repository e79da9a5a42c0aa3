#pragma once

#include <cstddef>
#include <vector>

namespace brevak {

/// Each part from 0 to 1.
struct Colour {
    double red = 0, green = 0, blue = 0;
    bool operator==(const Colour&) const = default;
};

namespace colours {
constexpr Colour black{0, 0, 0};
constexpr Colour white{1, 1, 1};
constexpr Colour grey{0.5, 0.5, 0.5};
constexpr Colour red{1, 0, 0};
constexpr Colour green{0, 1, 0};
constexpr Colour blue{0, 0, 1};
constexpr Colour cyan{0, 1, 1};
constexpr Colour magenta{1, 0, 1};
constexpr Colour yellow{1, 1, 0};
/// Of a series that has no colour of its own.
constexpr Colour standard{0.14, 0.41, 0.65};
}  // namespace colours

/// The colours for several series, from 0 and in turn; the first is the standard one.
Colour seriesColour(std::size_t index);

Colour hsv2rgb(double hue, double saturation = 1, double value = 1);

/// Class `number` (from 1) of `count` has the hue number / count, so the last is red.
Colour classColour(double number, double count);

/// Colours for equal steps of value, the lowest first.
using ColourMap = std::vector<Colour>;
/// 64 entries each: dark blue through green to dark red; blue through white to red.
ColourMap rainbowMap();
ColourMap blueWhiteRedMap();

}  // namespace brevak
