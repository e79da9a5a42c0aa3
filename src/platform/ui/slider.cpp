#include "platform/ui/slider.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace brevak {

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTracking(false);
    setLimits(0, 1, 0);
    connect(this, &QSlider::valueChanged, this, [this](int steps) {
        number_ = std::min(lowest_ + steps * step_, highest_);
        emit moved();
    });
}

void Slider::setLimits(double lowest, double highest, double step, double troughStep) {
    constexpr double mostSteps = 1e9;
    lowest_ = lowest;
    highest_ = std::max(lowest, highest);
    const double range = highest_ - lowest_;
    step_ = std::max(step > 0 ? step : range / 100, range / mostSteps);

    const QSignalBlocker silence(this);
    setRange(0, range > 0 && std::isfinite(range) ? static_cast<int>(std::ceil(range / step_ - 1e-9)) : 0);
    const double troughSteps = troughStep > 0 ? std::round(troughStep / step_) : maximum() / 10.0;
    setPageStep(static_cast<int>(std::clamp(troughSteps, 1.0, mostSteps)));
    setNumber(number_);
}

void Slider::setNumber(double number) {
    if (std::isnan(number)) return;
    number_ = std::clamp(number, lowest_, highest_);
    const QSignalBlocker silence(this);
    setValue(maximum() > 0 ? static_cast<int>(std::lround((number_ - lowest_) / step_)) : 0);
}

double Slider::nearestStep(double number) const {
    return maximum() > 0 ? lowest_ + std::round((number - lowest_) / step_) * step_ : lowest_;
}

SliderBox::SliderBox(Window& window, Slider* slider, QLineEdit* box, const std::function<void()>& changed,
                     Typing typing)
    : slider_(slider), box_(box) {
    window.on(slider, [pair = *this, changed] {
        pair.setNumber(pair.number());
        changed();
    });
    window.on(box, [pair = *this, changed, typing] {
        std::optional<double> typed = typedNumber(pair.box_);
        if (!typed) typed = typing.fallback;
        if (!typed) return pair.setNumber(pair.number());
        const double wanted = typing.rounded ? pair.slider_->nearestStep(*typed) : *typed;
        if (!typing.clamped && (wanted < pair.slider_->lowest() || wanted > pair.slider_->highest()))
            return pair.setNumber(pair.number());
        pair.slider_->setNumber(wanted);
        // A number that stands as typed keeps all its digits.
        if (typing.rounded || pair.number() != *typed) pair.setNumber(pair.number());
        if (typing.notifies) changed();
    });
}

void SliderBox::setNumber(double number) const {
    slider_->setNumber(number);
    box_->setText(toText(slider_->number()));
}

void SliderBox::setLimits(double lowest, double highest, double step, double troughStep) const {
    slider_->setLimits(lowest, highest, step, troughStep);
    setNumber(number());
}

void SliderBox::setEnabled(bool enabled) const {
    slider_->setEnabled(enabled);
    box_->setEnabled(enabled);
}

}  // namespace brevak
