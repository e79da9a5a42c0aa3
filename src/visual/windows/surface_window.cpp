#include "platform/ui/layout.h"
#include "platform/ui/plot_copy.h"
#include "shell/data/samples.h"
#include "shell/frame/module_window.h"
#include "ui_vsurf1.h"
#include "visual/windows/space_plots.h"
#include "visual/windows/visual_windows.h"

namespace brevak::visual {
namespace {

class SurfaceWindow : public ModuleWindow {
public:
    explicit SurfaceWindow(Workspace& workspace) : ModuleWindow(workspace), ui_(layOut<Ui::vsurf1>(*this)) {
        addDatasetPanel({ui_->availabledatasets, ui_->txt_variables, ui_->txt_samples, ui_->btn_start,
                         std::bind_front(&SurfaceWindow::offerAllVariables, this)});
        onLoad(ui_->loadfile);
        onRefresh(ui_->btn_refresh);
        onHelp(ui_->Doc, "doc/vsurf1.htm");
        on(ui_->btn_start, &SurfaceWindow::btn_start_Callback);
        on(ui_->vsurfpanel, &SurfaceWindow::copyPlot);
        ui_->vsurfpanel->draw(emptySpacePlot());
    }

private:
    void offerAllVariables(const Dataset& dataset) {
        ui_->edit_range1->setText("1");
        ui_->edit_range2->setText(toText(dataset.matrix().n_cols));
    }

    /// The typed range as columns from 0, if it is a range within `variables`.
    std::optional<arma::span> typedRange(arma::uword variables) const {
        const double first = typedNumber(ui_->edit_range1).value_or(0);
        const double last = typedNumber(ui_->edit_range2).value_or(0);
        if (!isint(first) || !isint(last) || first < 1 || first > last ||
            last > static_cast<double>(variables))
            return std::nullopt;
        return arma::span(static_cast<arma::uword>(first) - 1, static_cast<arma::uword>(last) - 1);
    }

    void btn_start_Callback() {
        const Dataset dataset = selectedDataset();
        const std::optional<arma::span> range = typedRange(dataset.matrix().n_cols);
        if (!range) return refuseRange();

        ui_->txt_status->setText("Plotting..");
        drawnow();
        ui_->vsurfpanel->draw(surfacePlot(dataset.matrix().cols(*range)));
        drawnow();
        ui_->txt_status->setText("Plotting Finished");
    }

    void refuseRange() {
        const QString title = "Variable range incorrect";
        ui_->txt_status->setText(title);
        uiwait(warndlg(
            *this,
            "Selected variables are not acceptable for the selected data. Please reset the variable range.",
            title));
    }

    /// The clipboard gets the bare surface; the copy's window has the colour bar at its side.
    void copyPlot() {
        const Plot& shown = ui_->vsurfpanel->plot();
        Plot bare{.x = shown.x, .y = shown.y, .z = shown.z, .items = shown.items, .view = shown.view};
        enlarge(*ui_->vsurfpanel, std::move(bare)).change([](Plot& plot) { plot.colourBar = Axis{}; });
    }

    std::unique_ptr<Ui::vsurf1> ui_;
};

}  // namespace

Window& vsurf1(Workspace& workspace) {
    return workspace.open<SurfaceWindow>();
}

}  // namespace brevak::visual
