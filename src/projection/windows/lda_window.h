#pragma once

#include "projection/windows/projection_window.h"

namespace brevak::projection {

/// Projects a classification dataset on its discriminant vectors.
class LdaWindow : public ProjectionWindow {
public:
    explicit LdaWindow(Workspace& workspace);

private:
    Projection project(const arma::mat& data) override { return discriminantProjection(data, progress()); }
    bool coloursByClass() const override { return true; }
    Marker marker() const override { return {.symbol = Symbol::Cross, .area = 25}; }
    Plot valuesPlot(const arma::vec& eigval) const override { return discriminantValuePlot(eigval); }
};

}  // namespace brevak::projection
