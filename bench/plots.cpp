#include "budget.h"
#include "platform/numeric/random.h"
#include "platform/plot/axes.h"

namespace brevak {
namespace {

void redraw(benchmark::State& state, Plot plot) {
    Axes axes;
    axes.resize(760, 540);
    axes.draw(std::move(plot));
    axes.image();
    for (auto _ : state) {
        axes.change([](Plot&) {});
        benchmark::DoNotOptimize(axes.image());
    }
}

}  // namespace

BUDGET(redraw_line_of_a_million_points, 100) {
    redraw(state, {.items = {Line{.y = Random(1).normalMatrix(1'000'000, 1)}}});
}

// The desired and actual outputs of a prediction window early in a run: a thick dotted line and a solid one
// of jagged samples.
BUDGET(redraw_thick_jagged_lines_of_150_samples, 20) {
    Random random(1);
    redraw(state, {.items = {Line{.y = random.normalMatrix(150, 1), .style = LineStyle::Dotted, .width = 2},
                             Line{.y = random.normalMatrix(150, 1), .width = 1.2}}});
}

BUDGET(redraw_3d_scatter_of_50000_points, 100) {
    const arma::mat points = Random(1).normalMatrix(50'000, 3);
    redraw(state,
           {.items = {Markers{.x = points.col(0), .y = points.col(1), .z = points.col(2)}}, .view = View{}});
}

BUDGET(redraw_surface_1000x200, 100) {
    redraw(state, {.items = {Surface{.z = Random(1).normalMatrix(1000, 200)}}, .view = View{}});
}

}  // namespace brevak
