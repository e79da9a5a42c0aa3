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

/// The one colouring of class labels that every window shares which colours samples by hue. Over labels from
/// the smallest to the largest, K = largest - smallest + 1 of them, label c has the hue c / K: the labels 1
/// to K are green, blue, ..., red as classes 1 to K, and each whole label of the range has a hue of its own.
class LabelColours {
public:
    LabelColours(double smallest, double largest) : count_(largest - smallest + 1) {}
    /// Over the finite values of `labels`.
    explicit LabelColours(const std::vector<double>& labels);

    /// The standard colour for a label that is not finite.
    Colour operator()(double label) const;

private:
    double count_;
};

/// Colours for equal steps of value, the lowest first.
using ColourMap = std::vector<Colour>;
/// 64 entries each: dark blue through green to dark red; blue through white to red.
ColourMap rainbowMap();
ColourMap blueWhiteRedMap();

}  // namespace brevak
