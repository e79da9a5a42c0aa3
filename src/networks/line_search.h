#pragma once

#include <functional>

#include "networks/training_options.h"

namespace brevak::networks {

/// The error at a step length along a line.
using LineFunction = std::function<double(double)>;

/// Three step lengths; the error at the middle one is not above that at either end.
struct Bracket {
    double low;
    double middle;
    double high;
    int evaluations;
};

/// Walks from `a`, where the error is `fa`, towards `b` and beyond until it has passed a minimum.
Bracket minbrackcompile(const LineFunction& f, double a, double b, double fa);

struct LineMinimum {
    double length;
    double error;
    std::int64_t evaluations;  ///< those of the bracketing included
};

/// Brackets a minimum from the step lengths 0, where the error is `fpt`, and 1, then narrows the bracket by
/// Brent's method to the weight precision of `options`, within their cycle limit.
LineMinimum linemincompile(const LineFunction& f, double fpt, const TrainingOptions& options);

}  // namespace brevak::networks
