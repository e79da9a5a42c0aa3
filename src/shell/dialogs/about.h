#pragma once

#include "platform/ui/window.h"

namespace brevak {

class AboutWindow : public Window {
public:
    AboutWindow();
};

}  // namespace brevak
