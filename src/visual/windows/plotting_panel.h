#pragma once

#include "platform/ui/window.h"
#include "visual/v2d2_data.h"

namespace brevak::visual {

/// What fills the two-dimensional window. The window works the panel's dataset list, its Start button, its
/// description of the dataset and the copying of its plots; every other control is the panel's own, and is
/// disabled until it plots.
class PlottingPanel : public QWidget {
public:
    /// Draws `data` with the panel's initial settings. It must stay alive until the next call.
    virtual void plot(const V2d2Data& data) = 0;

protected:
    explicit PlottingPanel(Window& window) : QWidget(&window) {}

    template <class Layout>
    Layout laidOut() {
        Layout layout;
        layout.setupUi(this);
        return layout;
    }
};

/// Each makes a panel that `window` owns.
PlottingPanel* singlePlottingPanel(Window& window);
PlottingPanel* multiPlottingPanel(Window& window);

}  // namespace brevak::visual
