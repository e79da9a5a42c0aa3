#pragma once

#include <QBoxLayout>
#include <armadillo>
#include <functional>

#include "platform/ui/window.h"

class QLineEdit;
class QScrollBar;

namespace brevak {

/// Which columns (horizontal) or rows (vertical) of a matrix are shown, and the controls that move them: a
/// page box between two buttons, and a slider when not everything fits. The window lays them out and owns
/// them.
class Pager {
public:
    Pager(Window& window, Qt::Orientation orientation, arma::uword total, std::function<void()> moved);
    Pager(const Pager&) = delete;
    Pager& operator=(const Pager&) = delete;

    arma::uword first() const { return first_; }  ///< from 0
    arma::uword shown() const { return shown_; }

    QBoxLayout* pageControls() const { return pageControls_; }
    /// Null when everything fits. Only the user moves it.
    QScrollBar* slider() const { return slider_; }

private:
    void addButton(Window& window, const QString& caption, int step);
    void addSlider(Window& window, Qt::Orientation orientation, const QString& tag);
    /// Starts the page at `number`, from 1, as far as the matrix allows; the last page for NaN.
    void setfig(double number);

    arma::uword shown_;
    arma::uword lastFirst_;
    arma::uword first_ = 0;
    std::function<void()> moved_;
    QBoxLayout* pageControls_;
    QLineEdit* box_;
    QScrollBar* slider_ = nullptr;
};

}  // namespace brevak
