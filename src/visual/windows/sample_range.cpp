#include "visual/windows/sample_range.h"

#include "platform/ui/controls.h"
#include "platform/ui/layout.h"

namespace brevak::visual {

SampleRange::SampleRange(Window& window, const QWidget& panel, const QString& letter,
                         const Window::Callback& changed) {
    const auto connect = [&](const QString& name, arma::uword SampleSpan::*sample) {
        const End end{tagged<Slider>(panel, letter + "Slider" + name),
                      tagged<QLineEdit>(panel, letter + name), sample};
        window.on(end.slider, [this, end, changed] {
            move(end, end.slider->number());
            changed();
        });
        window.on(end.box, [this, end, changed] {
            move(end, typedNumber(end.box));
            changed();
        });
        return end;
    };
    start_ = connect("Start", &SampleSpan::first);
    end_ = connect("End", &SampleSpan::last);
}

void SampleRange::offer(arma::uword samples) {
    span_ = {1, samples};
    start_.slider->setLimits(1, static_cast<double>(samples - 1), 1, 1);
    end_.slider->setLimits(2, static_cast<double>(samples), 1, 1);
    for (const End& end : {start_, end_}) {
        enable({end.slider, end.box});
        show(end);
    }
}

void SampleRange::move(const End& end, std::optional<double> wanted) {
    if (wanted) {
        SampleSpan moved = span_;
        moved.*end.sample =
            static_cast<arma::uword>(std::clamp(std::round(*wanted), 1.0, end_.slider->highest()));
        if (moved.first < moved.last) span_ = moved;
    }
    show(end);
}

void SampleRange::show(const End& end) const {
    end.slider->setNumber(static_cast<double>(span_.*end.sample));
    end.box->setText(toText(span_.*end.sample));
}

void offerNumbers(const SliderBox& chooser, arma::uword lowest, arma::uword highest, arma::uword number) {
    chooser.setLimits(static_cast<double>(lowest), static_cast<double>(highest), 1, 1);
    chooser.setNumber(static_cast<double>(number));
    chooser.setEnabled(true);
}

arma::uword chosenNumber(const SliderBox& chooser) {
    return static_cast<arma::uword>(chooser.number());
}

}  // namespace brevak::visual
