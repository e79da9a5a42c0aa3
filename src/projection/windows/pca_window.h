#pragma once

#include <memory>

#include "platform/ui/slider.h"
#include "projection/windows/projection_window.h"

namespace Ui {
class pcagui;
}

namespace brevak::projection {

/// Projects a dataset on its principal components.
class PcaWindow : public ProjectionWindow {
public:
    explicit PcaWindow(Workspace& workspace);
    ~PcaWindow() override;

private:
    Projection project(const arma::mat& data) override;
    bool coloursByClass() const override;
    Marker marker() const override;
    Plot valuesPlot(const arma::vec& eigval) const override { return variancePlot(eigval); }

    void chk_class_Callback();
    void chk_output_Callback();

    std::unique_ptr<Ui::pcagui> ui_;
    SliderBox markerArea_;
};

}  // namespace brevak::projection
