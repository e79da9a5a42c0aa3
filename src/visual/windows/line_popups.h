#pragma once

#include <QComboBox>

#include "platform/plot/plot.h"
#include "platform/ui/window.h"

namespace brevak::visual {

/// The items that every colour popup starts with. A line's popup ends with Custom.
enum ColourItem { blueItem = 0, redItem = 1, eighthItem = 7, customItem = 8 };
/// The colour of an item before Custom; the eighth is White unless a popup says otherwise.
Colour namedColour(int item);

/// How a line looks: the items, from 0, of its popups, and the colour in force.
struct LineLook {
    static constexpr int noMarker = 6;

    int LineStyle = 0;
    int LineWidth = 0;
    int MarkerStyle = noMarker;
    int MarkerSize = 0;
    int LineColor = blueItem;
    Colour CustomColor = colours::blue;

    void applyTo(Line& line) const;
};

/// The five popups that style a line.
class LinePopups {
public:
    /// Their tags are `letter` followed by the names of LineLook's items.
    LinePopups(const QWidget& panel, const QString& letter);

    void connectTo(Window& window, const Window::Callback& styleChosen,
                   const Window::Callback& colourChosen) const;
    /// Enables the popups too.
    void show(const LineLook& look) const;
    /// Leaves the colour in force as it is.
    void read(LineLook& look) const;

private:
    struct Popup {
        QComboBox* control;
        int LineLook::*item;
    };
    std::vector<Popup> popups_;
};

}  // namespace brevak::visual
