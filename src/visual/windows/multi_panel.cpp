#include "platform/ui/colour_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "ui_multi_plotting.h"
#include "visual/windows/line_popups.h"
#include "visual/windows/plotting_panel.h"
#include "visual/windows/sample_range.h"

namespace brevak::visual {
namespace {

constexpr arma::uword mostLines = 6;
constexpr Range normalisedLimits{-0.05, 1.05};
constexpr int defaultColourItem = eighthItem;

Plot emptyPlot() {
    return {.x = {.label = "X: Sample"}, .y = {.label = "Y: Variables Value"}};
}

/// Several variables as lines over the samples. The controls change one line, the selected.
class MultiPanel : public PlottingPanel {
public:
    explicit MultiPanel(Window& window);
    void plot(const V2d2Data& data) override;

private:
    struct LineSettings {
        arma::uword variable;  ///< from 1
        LineLook look;
        bool visible = true;
    };

    void drawAfresh();
    void showSelectedLine();
    void chooseVariable();
    void chooseColour();
    void applyStyle();
    void showIndicators();
    void change(const std::function<void(Plot&)>& edit) const {
        ui_.v2d2_MPlottingVariableAxes->change(edit);
    }

    bool normalised() const { return ui_.MNorm->isChecked(); }
    arma::vec valuesOf(arma::uword variable) const {
        return (normalised() ? data_->Data1 : data_->Data0).col(variable - 1);
    }
    std::size_t selectedIndex() const { return chosenNumber(line_) - 1; }
    LineSettings& selected() { return lines_.at(selectedIndex()); }

    Window& window_;
    Ui::multi_plotting ui_;
    SliderBox line_, variable_;
    SampleRange range_;
    LinePopups popups_;
    std::vector<LineSettings> lines_;
    const V2d2Data* data_ = nullptr;
};

MultiPanel::MultiPanel(Window& window)
    : PlottingPanel(window),
      window_(window),
      ui_(laidOut<Ui::multi_plotting>()),
      line_(window, ui_.MSliderSelectLine, ui_.MEditSelectLine, [this] { showSelectedLine(); }),
      variable_(window, ui_.MSliderSelectVar, ui_.MEditSelectVar, [this] { chooseVariable(); }),
      range_(window, *this, "M",
             [this] { change([this](Plot& plot) { plot.x.limits = range_.span().limits(); }); }),
      popups_(*this, "M") {
    popups_.connectTo(
        window, [this] { applyStyle(); }, [this] { chooseColour(); });
    window.on(ui_.MLVisible, [this] { applyStyle(); });
    window.on(ui_.MNorm, [this] { drawAfresh(); });
    window.on(ui_.MGrid, [this] { change([this](Plot& plot) { showGrid(plot, ui_.MGrid->isChecked()); }); });
    ui_.v2d2_MPlottingVariableAxes->draw(emptyPlot());
}

void MultiPanel::plot(const V2d2Data& data) {
    data_ = &data;
    ui_.MGrid->setChecked(false);
    ui_.MNorm->setChecked(false);
    enable({ui_.MGrid, ui_.MNorm, ui_.MLVisible});
    drawAfresh();
}

/// The first variables over all samples, each line in its own default look.
void MultiPanel::drawAfresh() {
    const arma::uword count = std::min(mostLines, data_->Nx());
    range_.offer(data_->Nd());
    Plot plot = emptyPlot();
    plot.x.limits = range_.span().limits();
    plot.y.limits = normalised() ? normalisedLimits : valueLimits(*data_, 1, count);
    showGrid(plot, ui_.MGrid->isChecked());
    lines_.clear();
    for (arma::uword i = 0; i < count; ++i) {
        lines_.push_back({i + 1, {.LineColor = defaultColourItem, .CustomColor = seriesColour(i)}});
        lines_.back().look.applyTo(plot.add(Line{.y = valuesOf(i + 1)}));
    }
    ui_.v2d2_MPlottingVariableAxes->draw(std::move(plot));

    offerNumbers(line_, 1, count, 1);
    showSelectedLine();
}

void MultiPanel::showSelectedLine() {
    offerNumbers(variable_, 1, data_->Nx(), selected().variable);
    popups_.show(selected().look);
    ui_.MLVisible->setChecked(selected().visible);
    showIndicators();
}

/// The limits grow to take the variable in, and never shrink.
void MultiPanel::chooseVariable() {
    const arma::uword variable = selected().variable = chosenNumber(variable_);
    change([&](Plot& plot) {
        plot.get<Line>(selectedIndex()).y = valuesOf(variable);
        if (normalised()) return;
        const Range needed = valueLimits(*data_, variable, variable);
        Range& limits = plot.y.limits.value();
        limits = {std::fmin(limits.lower, needed.lower), std::fmax(limits.upper, needed.upper)};
    });
    showIndicators();
}

void MultiPanel::chooseColour() {
    Colour& colour = selected().look.CustomColor;
    switch (const int item = ui_.MLineColor->currentIndex()) {
        case defaultColourItem: colour = seriesColour(selectedIndex()); break;
        case customItem: colour = uisetcolor(window_).value_or(colour); break;
        default: colour = namedColour(item);
    }
    applyStyle();
}

void MultiPanel::applyStyle() {
    popups_.read(selected().look);
    selected().visible = ui_.MLVisible->isChecked();
    change([this](Plot& plot) {
        Line& line = plot.get<Line>(selectedIndex());
        selected().look.applyTo(line);
        line.visible = selected().visible;
    });
    showIndicators();
}

void MultiPanel::showIndicators() {
    showColour(ui_.MSelectLineColor, selected().look.CustomColor);
    for (std::size_t i = 0; i < mostLines; ++i) {
        const bool drawn = i < lines_.size();
        showColour(tagged<QWidget>(*this, "MLColorVisual" + toText(i + 1)),
                   drawn ? std::optional(lines_[i].look.CustomColor) : std::nullopt);
        tagged<QLabel>(*this, "MLineVar" + toText(i + 1))
            ->setText(drawn ? toText(lines_[i].variable) : QString());
    }
}

}  // namespace

PlottingPanel* multiPlottingPanel(Window& window) {
    return new MultiPanel(window);
}

}  // namespace brevak::visual
