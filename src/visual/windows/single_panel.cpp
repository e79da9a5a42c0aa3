#include "platform/ui/colour_controls.h"
#include "platform/ui/controls.h"
#include "ui_single_plotting.h"
#include "visual/windows/line_popups.h"
#include "visual/windows/plotting_panel.h"
#include "visual/windows/sample_range.h"

namespace brevak::visual {
namespace {

// The items of the popups.
enum GridItem { gridOn, gridOff };
enum class Labelled { None, Current, All };
constexpr std::array labelSymbols{Symbol::None, Symbol::Circle, Symbol::Plus, Symbol::Square,
                                  Symbol::Pentagram};
constexpr std::array labelSizes{6.0, 8.0, 10.0, 12.0, 15.0, 18.0, 24.0, 36.0};
constexpr int usualLabelSize = 3;

/// One variable over the samples or over another variable, and one sample across the variables.
class SinglePanel : public PlottingPanel {
public:
    explicit SinglePanel(Window& window);
    void plot(const V2d2Data& data) override;

private:
    void chooseColour();
    void drawVariable();
    void drawSample();
    void drawLabels();
    void offerLabelLooks(Labelled labelled);
    Labelled labelled() const { return static_cast<Labelled>(ui_.SSampleLabel->currentIndex()); }

    Window& window_;
    Ui::single_plotting ui_;
    SliderBox x_, y_, sample_;
    SampleRange range_;
    LinePopups popups_;
    LineLook look_;
    const V2d2Data* data_ = nullptr;
};

SinglePanel::SinglePanel(Window& window)
    : PlottingPanel(window),
      window_(window),
      ui_(laidOut<Ui::single_plotting>()),
      x_(window, ui_.SSliderX1, ui_.SX1, [this] { drawVariable(); }, {.fallback = 0}),
      y_(window, ui_.SSliderX2, ui_.SX2, [this] { drawVariable(); }, {.fallback = 1}),
      sample_(window, ui_.SSampleSlider, ui_.SSampleEdit, [this] { drawSample(); }, {.fallback = 1}),
      range_(window, *this, "S", [this] { drawVariable(); }),
      popups_(*this, "S") {
    popups_.connectTo(
        window, [this] { drawVariable(); }, [this] { chooseColour(); });
    window.on(ui_.SGrid, [this] { drawVariable(); });
    for (QComboBox* popup : {ui_.SSampleLineStyle, ui_.SSampleColor})
        window.on(popup, [this] { drawSample(); });
    for (QComboBox* popup :
         {ui_.SSampleLabel, ui_.SSampleLabelStyle, ui_.SSampleLabelColor, ui_.SSampleLabelSize})
        window.on(popup, [this] { drawLabels(); });

    ui_.v2d2_SPlottingVariableAxes->draw({.x = {.label = "X"}, .y = {.label = "Y"}});
    ui_.v2d2_SPlottingSampleAxes->draw({.x = {.label = "Variable"}, .y = {.label = "Value"}});
}

void SinglePanel::plot(const V2d2Data& data) {
    data_ = &data;
    offerNumbers(x_, sampleNumbers, data.Nx(), sampleNumbers);
    offerNumbers(y_, sampleNumbers, data.Nx(), 1);
    offerNumbers(sample_, 1, data.Nd(), 1);
    range_.offer(data.Nd());
    look_ = {};
    popups_.show(look_);
    for (QComboBox* popup : {ui_.SGrid, ui_.SSampleLineStyle, ui_.SSampleColor, ui_.SSampleLabel}) {
        popup->setCurrentIndex(popup == ui_.SGrid ? gridOff : 0);
        popup->setEnabled(true);
    }
    drawVariable();
    drawSample();
}

void SinglePanel::chooseColour() {
    const int item = ui_.SLineColor->currentIndex();
    look_.CustomColor = item == customItem ? uisetcolor(window_).value_or(colours::green) : namedColour(item);
    drawVariable();
}

void SinglePanel::drawVariable() {
    Plot plot = variablePlot(*data_, chosenNumber(x_), chosenNumber(y_), range_.span());
    popups_.read(look_);
    look_.applyTo(plot.get<Line>());
    showGrid(plot, ui_.SGrid->currentIndex() == gridOn);
    ui_.v2d2_SPlottingVariableAxes->draw(std::move(plot));
    drawLabels();
}

void SinglePanel::drawSample() {
    ui_.v2d2_SPlottingSampleAxes->draw(
        samplePlot(data_->Data0.row(chosenNumber(sample_) - 1),
                   static_cast<SampleStyle>(ui_.SSampleLineStyle->currentIndex()),
                   namedColour(ui_.SSampleColor->currentIndex())));
    if (labelled() == Labelled::Current) drawLabels();
}

void SinglePanel::drawLabels() {
    offerLabelLooks(labelled());
    const LabelLook look{labelSymbols.at(ui_.SSampleLabelStyle->currentIndex()),
                         namedColour(ui_.SSampleLabelColor->currentIndex()),
                         labelSizes.at(ui_.SSampleLabelSize->currentIndex())};
    const SampleSpan drawn = range_.span();
    const arma::uword current = chosenNumber(sample_);
    const SampleSpan marked = labelled() == Labelled::All ? drawn : SampleSpan{current, current};
    ui_.v2d2_SPlottingVariableAxes->change([&](Plot& plot) {
        plot.items.resize(1);  // the line
        if (labelled() != Labelled::None && marked.first >= drawn.first && marked.last <= drawn.last)
            plot.items.push_back(sampleLabels(plot.get<Line>(), drawn.first, marked, look));
    });
}

/// A popup that does not apply returns to its usual item.
void SinglePanel::offerLabelLooks(Labelled labelled) {
    const auto offer = [](QComboBox* popup, bool applies, int usualItem) {
        popup->setEnabled(applies);
        if (!applies) popup->setCurrentIndex(usualItem);
    };
    offer(ui_.SSampleLabelStyle, labelled == Labelled::Current, 0);
    offer(ui_.SSampleLabelColor, labelled != Labelled::None, redItem);
    offer(ui_.SSampleLabelSize, labelled != Labelled::None, usualLabelSize);
}

}  // namespace

PlottingPanel* singlePlottingPanel(Window& window) {
    return new SinglePanel(window);
}

}  // namespace brevak::visual
