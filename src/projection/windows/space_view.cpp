#include "projection/windows/space_view.h"

#include <QLineEdit>

#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "platform/ui/layout.h"

namespace brevak::projection {
namespace {

constexpr arma::uword columnsAtRest = 5;

SliderBox columnChooser(Window& window, const QString& name, const Window::Callback& redraw) {
    return {window, tagged<Slider>(window, "slider_" + name), tagged<QLineEdit>(window, "edit_" + name),
            redraw};
}

arma::vec chosenColumn(const arma::mat& points, const SliderBox& chooser) {
    const auto number = static_cast<arma::uword>(chooser.number());
    if (number > points.n_cols) throw Refusal("There are too few variables for a plot.");
    return points.col(number - 1);
}

}  // namespace

void offerNumbers(const SliderBox& chooser, arma::uword count) {
    const auto highest = static_cast<double>(count);
    chooser.setLimits(1, highest, 1, highest);
}

SpaceView::SpaceView(Window& window, Axes* axes, const QString& letter, const Window::Callback& redraw)
    : axes_(axes),
      x_(columnChooser(window, letter + "x", redraw)),
      y_(columnChooser(window, letter + "y", redraw)),
      sampleNumbers_(tagged<QCheckBox>(window, "chk_" + letter + "sample")) {
    window.on(sampleNumbers_, [this] { showSampleNumbers(); });
    reset();
}

void SpaceView::reset() {
    setUp(columnsAtRest, false);
    axes_->clearItems();
}

void SpaceView::offer(arma::uword columns) {
    setUp(columns, true);
}

void SpaceView::setUp(arma::uword columns, bool enabled) {
    for (const SliderBox& chooser : {x_, y_}) {
        offerNumbers(chooser, columns);
        chooser.setEnabled(enabled);
    }
    x_.setNumber(1);
    y_.setNumber(2);
    sampleNumbers_->setEnabled(enabled);
}

void SpaceView::draw(const arma::mat& points, const ScatterStyle& style, const std::string& title,
                     const std::string& columnName) {
    Plot plot = scatterPlot(chosenColumn(points, x_), chosenColumn(points, y_), style);
    plot.title = title;
    plot.x.label = columnName + " " + num2str(x_.number());
    plot.y.label = columnName + " " + num2str(y_.number());
    plot.get<Texts>().visible = sampleNumbers_->isChecked();
    axes_->draw(std::move(plot));
}

void SpaceView::showSampleNumbers() {
    axes_->change([this](Plot& plot) { plot.get<Texts>().visible = sampleNumbers_->isChecked(); });
}

}  // namespace brevak::projection
