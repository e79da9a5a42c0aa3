#pragma once

#include <QCheckBox>

#include "platform/plot/axes.h"
#include "platform/ui/slider.h"
#include "platform/ui/window.h"
#include "projection/windows/plots.h"

namespace brevak::projection {

/// Lets `chooser` run from 1 to `count`; a click in its trough goes all the way.
void offerNumbers(const SliderBox& chooser, arma::uword count);

/// A scatter plot of the samples, with the controls that choose its two columns and show the sample numbers.
class SpaceView {
public:
    /// `letter` completes the tags of the controls: "o" for slider_ox, edit_oy, chk_osample and so on.
    /// `redraw` is called when the user has chosen another column.
    SpaceView(Window& window, Axes* axes, const QString& letter, const Window::Callback& redraw);

    /// Empties the plot and disables the controls, back on the first two columns.
    void reset();
    /// Enables the controls for a matrix of this width.
    void offer(arma::uword columns);
    /// Draws two columns of `points`. Each axis is labelled with `columnName` and its column's number.
    void draw(const arma::mat& points, const ScatterStyle& style, const std::string& title,
              const std::string& columnName);

private:
    void setUp(arma::uword columns, bool enabled);
    void showSampleNumbers();

    Axes* axes_;
    SliderBox x_;
    SliderBox y_;
    QCheckBox* sampleNumbers_;
};

}  // namespace brevak::projection
