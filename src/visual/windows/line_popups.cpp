#include "visual/windows/line_popups.h"

#include <array>

#include "platform/ui/layout.h"

namespace brevak::visual {
namespace {

constexpr std::array styles{LineStyle::Solid, LineStyle::Dotted, LineStyle::Dashed, LineStyle::None};
constexpr std::array widths{1, 2, 3, 4, 5, 6, 8, 10};  // points
constexpr std::array markers{Symbol::Circle, Symbol::Plus,      Symbol::Star, Symbol::Point,
                             Symbol::Square, Symbol::Pentagram, Symbol::None};
constexpr std::array markerSizes{3, 4, 5, 6, 8, 10, 12, 15, 18, 24};  // points

}  // namespace

Colour namedColour(int item) {
    using namespace colours;
    return std::array{blue, red, green, black, yellow, magenta, cyan, white}.at(item);
}

void LineLook::applyTo(Line& line) const {
    line.style = styles.at(LineStyle);
    line.width = widths.at(LineWidth) * pixelsPerPoint;
    line.symbol = markers.at(MarkerStyle);
    line.symbolSize = markerSizes.at(MarkerSize) * pixelsPerPoint;
    line.colour = CustomColor;
}

LinePopups::LinePopups(const QWidget& panel, const QString& letter) {
    const auto add = [&](const char* name, int LineLook::*item) {
        popups_.push_back({tagged<QComboBox>(panel, letter + name), item});
    };
    add("LineStyle", &LineLook::LineStyle);
    add("LineWidth", &LineLook::LineWidth);
    add("MarkerStyle", &LineLook::MarkerStyle);
    add("MarkerSize", &LineLook::MarkerSize);
    add("LineColor", &LineLook::LineColor);
}

void LinePopups::connectTo(Window& window, const Window::Callback& styleChosen,
                           const Window::Callback& colourChosen) const {
    for (const Popup& popup : popups_)
        window.on(popup.control, popup.item == &LineLook::LineColor ? colourChosen : styleChosen);
}

void LinePopups::show(const LineLook& look) const {
    for (const Popup& popup : popups_) {
        popup.control->setCurrentIndex(look.*popup.item);
        popup.control->setEnabled(true);
    }
}

void LinePopups::read(LineLook& look) const {
    for (const Popup& popup : popups_) look.*popup.item = popup.control->currentIndex();
}

}  // namespace brevak::visual
