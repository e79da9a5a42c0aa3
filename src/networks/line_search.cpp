#include "networks/line_search.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace brevak::networks {
namespace {

constexpr double phi = 1.6180339887499;  // the golden ratio
constexpr double cphi = 1 - 1 / phi;
constexpr double TINY = 1e-10;
constexpr double TOL = 0x1p-26;    // the square root of the machine precision
constexpr double max_step = 10.0;  // the farthest extrapolation, in multiples of the last interval

struct Point {
    double at;
    double error;
};

double sign(double value) {
    return (value > 0) - (value < 0);
}

double goldenStepBeyond(const Point& b, const Point& c) {
    return c.at + phi * (c.at - b.at);
}

/// Where the parabola through the three points turns; not finite when they lie on a line.
double parabolicTrial(const Point& a, const Point& b, const Point& c) {
    const double r = (b.at - a.at) * (b.error - c.error);
    const double q = (b.at - c.at) * (b.error - a.error);
    return b.at -
           ((b.at - c.at) * q - (b.at - a.at) * r) / (2 * sign(q - r) * std::max(std::abs(q - r), TINY));
}

class BracketSearch {
public:
    explicit BracketSearch(const LineFunction& f) : f_(f) {}

    Bracket from(Point a, double first) {
        const Point b = evaluate(first);
        return b.error > a.error ? shrink(a, b) : walk(a, b);
    }

private:
    Point evaluate(double at) {
        ++evaluations_;
        return {at, f_(at)};
    }

    Bracket around(const Point& a, const Point& b, const Point& c) const {
        return {std::min(a.at, c.at), b.at, std::max(a.at, c.at), evaluations_};
    }

    Bracket shrink(const Point& a, Point b) {
        Point c = b;
        while (b.error > a.error) {
            c = b;
            b = evaluate(a.at + (c.at - a.at) / phi);
        }
        return around(a, b, c);
    }

    Bracket walk(Point a, Point b) {
        Point c = evaluate(goldenStepBeyond(a, b));
        while (b.error > c.error) {
            const double trial = parabolicTrial(a, b, c);
            const double limit = b.at + max_step * (c.at - b.at);
            if ((b.at - trial) * (trial - c.at) > 0) {
                const Point u = evaluate(trial);
                if (u.error < c.error) return around(b, u, c);
                if (u.error > b.error) return around(a, b, u);
            } else if ((c.at - trial) * (trial - limit) > 0) {
                const Point u = evaluate(trial);
                if (!(u.error < c.error)) return around(b, c, u);
                b = c;
                c = u;
            } else if ((trial - limit) * (limit - c.at) >= 0) {
                a = std::exchange(b, std::exchange(c, evaluate(limit)));
                continue;
            }
            a = std::exchange(b, std::exchange(c, evaluate(goldenStepBeyond(b, c))));
        }
        return around(a, b, c);
    }

    const LineFunction& f_;
    int evaluations_ = 0;
};

/// Narrows a bracket by parabolas through the three best points, and by golden sections where those fail.
class Brent {
public:
    Brent(const Bracket& bracket, Point middle)
        : low_(bracket.low), high_(bracket.high), x_(middle), w_(middle), v_(middle) {}

    const Point& best() const { return x_; }

    bool within(double precision) const {
        return std::abs(x_.at - middle()) <= precision && high_ - low_ < 4 * precision;
    }

    double nextTrial() {
        const double tolerance = TOL * std::abs(x_.at) + TINY;
        const auto parabolic = std::abs(stepBeforeLast_) > tolerance ? parabolicStep() : std::nullopt;
        if (parabolic) {
            stepBeforeLast_ = std::exchange(step_, *parabolic);
            const double u = x_.at + step_;
            if (u - low_ < 2 * tolerance || high_ - u < 2 * tolerance)
                step_ = sign(middle() - x_.at) * tolerance;
        } else {
            stepBeforeLast_ = (x_.at >= middle() ? low_ : high_) - x_.at;
            step_ = cphi * stepBeforeLast_;
        }
        return x_.at + (std::abs(step_) >= tolerance ? step_ : sign(step_) * tolerance);
    }

    void take(const Point& u) {
        if (u.error <= x_.error) {
            (u.at >= x_.at ? low_ : high_) = x_.at;
            v_ = std::exchange(w_, std::exchange(x_, u));
            return;
        }
        (u.at < x_.at ? low_ : high_) = u.at;
        if (u.error <= w_.error || w_.at == x_.at) {
            v_ = std::exchange(w_, u);
        } else if (u.error <= v_.error || v_.at == x_.at || v_.at == w_.at) {
            v_ = u;
        }
    }

private:
    double middle() const { return (low_ + high_) / 2; }

    /// None when it would leave the bracket, or would not be under half the step before last.
    std::optional<double> parabolicStep() const {
        const double r = (x_.error - v_.error) * (x_.at - w_.at);
        double q = (x_.error - w_.error) * (x_.at - v_.at);
        double p = (x_.at - v_.at) * q - (x_.at - w_.at) * r;
        q = 2 * (q - r);
        if (q > 0) p = -p;
        q = std::abs(q);
        if (std::abs(p) >= std::abs(q * stepBeforeLast_ / 2) || p <= q * (low_ - x_.at) ||
            p >= q * (high_ - x_.at)) {
            return std::nullopt;
        }
        return p / q;
    }

    double low_;
    double high_;
    Point x_;  ///< the best point
    Point w_;  ///< the second best
    Point v_;  ///< the second best before that
    double step_ = 0;
    double stepBeforeLast_ = 0;
};

}  // namespace

Bracket minbrackcompile(const LineFunction& f, double a, double b, double fa) {
    return BracketSearch(f).from({a, fa}, b);
}

LineMinimum linemincompile(const LineFunction& f, double fpt, const TrainingOptions& options) {
    const Bracket bracket = minbrackcompile(f, 0, 1, fpt);
    Brent search(bracket, {bracket.middle, f(bracket.middle)});
    std::int64_t evaluations = bracket.evaluations + 1;

    for (std::int64_t cycle = 1; options.allowsCycle(cycle) && !search.within(options.weightPrecision);
         ++cycle) {
        const double trial = search.nextTrial();
        search.take({trial, f(trial)});
        ++evaluations;
        options.printCycle(cycle, search.best().error);
    }
    return {search.best().at, search.best().error, evaluations};
}

}  // namespace brevak::networks
