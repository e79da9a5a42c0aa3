#pragma once

#include <QSlider>
#include <functional>
#include <optional>

class QLineEdit;

namespace brevak {

class Window;

/// A horizontal slider over real values. Its limits may be equal.
class Slider : public QSlider {
    Q_OBJECT

public:
    explicit Slider(QWidget* parent = nullptr);

    /// The user moves by `step`, or by a hundredth of the range for 0; a click in the trough moves by
    /// `troughStep`, or by a tenth of the range for 0. The number is held to the new limits.
    void setLimits(double lowest, double highest, double step = 1, double troughStep = 0);
    double lowest() const { return lowest_; }
    double highest() const { return highest_; }

    double number() const { return number_; }
    /// Holds `number` to the limits, but not to the steps. NaN changes nothing.
    void setNumber(double number);
    /// The step nearest to `number`.
    double nearestStep(double number) const;

signals:
    /// The user has stepped the slider, or let go of it at another place.
    void moved();

private:
    double lowest_ = 0;
    double highest_ = 1;
    double step_ = 1;
    double number_ = 0;
};

/// What becomes of a number typed into a SliderBox.
struct Typing {
    bool rounded = true;   ///< to the slider's steps
    bool notifies = true;  ///< else it only moves the slider
    bool clamped = true;   ///< else a number beyond the limits gives way to the number that was there
    std::optional<double> fallback;  ///< what a text that is no number stands for
};

/// A slider and the edit box beside it, showing one number.
class SliderBox {
public:
    /// Keeps the two alike and calls `changed` when the user has worked either. A typed number is held to the
    /// slider's limits; any other text gives way to the number that was there.
    SliderBox(
        Window& window, Slider* slider, QLineEdit* box, const std::function<void()>& changed = [] {},
        Typing typing = {});

    double number() const { return slider_->number(); }
    void setNumber(double number) const;
    void setLimits(double lowest, double highest, double step = 1, double troughStep = 0) const;
    void setEnabled(bool enabled) const;

private:
    Slider* slider_;
    QLineEdit* box_;
};

}  // namespace brevak
