#pragma once

#include <QLineEdit>

#include "platform/ui/slider.h"
#include "platform/ui/window.h"
#include "visual/windows/flat_plots.h"

namespace brevak::visual {

/// The boxes and sliders of the first and last plotted sample. A number beyond the data is held to it; one
/// that would bring an end to the other or past it is ignored.
class SampleRange {
public:
    /// The controls' tags start with `letter`. `changed` is called when the user has worked one of them.
    SampleRange(Window& window, const QWidget& panel, const QString& letter, const Window::Callback& changed);
    SampleRange(const SampleRange&) = delete;
    SampleRange& operator=(const SampleRange&) = delete;

    /// Enables the controls and spans all of `samples`, which are at least two.
    void offer(arma::uword samples);
    SampleSpan span() const { return span_; }

private:
    struct End {
        Slider* slider;
        QLineEdit* box;
        arma::uword SampleSpan::*sample;
    };

    void move(const End& end, std::optional<double> wanted);
    void show(const End& end) const;

    End start_, end_;
    SampleSpan span_;
};

/// Enables a slider and its box for the whole numbers from `lowest` to `highest`, and shows `number`.
void offerNumbers(const SliderBox& chooser, arma::uword lowest, arma::uword highest, arma::uword number);
arma::uword chosenNumber(const SliderBox& chooser);

}  // namespace brevak::visual
