#pragma once

#include <optional>

#include "platform/plot/colours.h"
#include "platform/ui/window.h"

namespace brevak {

/// Lets the user pick a colour; nothing when cancelled.
std::optional<Colour> uisetcolor(Window& owner);

/// Fills a widget with a colour, or with its window's background for none.
void showColour(QWidget* swatch, std::optional<Colour> colour);

}  // namespace brevak
