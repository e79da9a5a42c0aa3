#include "projection/windows/pca_window.h"

#include <array>

#include "platform/ui/layout.h"
#include "ui_pcagui.h"

namespace brevak::projection {
namespace {

/// In the order of the items of menu_style.
constexpr std::array symbols{Symbol::Circle, Symbol::Cross,  Symbol::Plus,
                             Symbol::Star,   Symbol::Square, Symbol::Diamond};

constexpr double initialMarkerArea = 25;
constexpr double largestMarkerArea = 100;

}  // namespace

PcaWindow::PcaWindow(Workspace& workspace)
    : ProjectionWindow(workspace, {"PCA", "pcaaxes", "Principle Component", "doc/pcagui.htm"}),
      ui_(layOut<Ui::pcagui>(*this)),
      markerArea_(*this, ui_->slider_size, ui_->edit_size, [this] { redraw(); },
                  {.rounded = false, .notifies = false}) {
    connectSharedControls();
    on(ui_->chk_class, &PcaWindow::chk_class_Callback);
    on(ui_->chk_output, &PcaWindow::chk_output_Callback);
    on(ui_->chk_fill, [this] { redraw(); });
    on(ui_->menu_style, [this] { redraw(); });
    markerArea_.setLimits(1, largestMarkerArea);
    markerArea_.setNumber(initialMarkerArea);
}

PcaWindow::~PcaWindow() = default;

Projection PcaWindow::project(const arma::mat& data) {
    return principalProjection(data, ui_->chk_output->isChecked(), progress());
}

bool PcaWindow::coloursByClass() const {
    return ui_->chk_class->isChecked();
}

Marker PcaWindow::marker() const {
    return {symbols.at(ui_->menu_style->currentIndex()), markerArea_.number(), ui_->chk_fill->isChecked()};
}

void PcaWindow::chk_class_Callback() {
    if (ui_->chk_class->isChecked()) ui_->chk_output->setChecked(true);
}

void PcaWindow::chk_output_Callback() {
    if (!ui_->chk_output->isChecked()) ui_->chk_class->setChecked(false);
}

}  // namespace brevak::projection
