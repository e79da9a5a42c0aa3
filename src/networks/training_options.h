#pragma once

#include <armadillo>
#include <cstdint>

#include "platform/numeric/refusal.h"

namespace brevak::networks {

/// How much a trainer writes to the console.
enum class Display { Silent, Warnings, EveryCycle };

/// What steers the trainers, and what they report. Each takes a copy and hands it back with the report filled
/// in.
struct TrainingOptions {
    Display display = Display::Warnings;
    double weightPrecision = 0;   ///< a run ends once no weight moves by this much ...
    double errorPrecision = 0;    ///< ... and the error changes by less than this
    double cycles = 0;            ///< the most cycles; 0 means 100
    double linePrecision = 0;     ///< of the quasi-Newton line search; 0 means 0.01
    bool logPoints = false;       ///< the minimisers keep the weights of every cycle
    bool randomStart = false;     ///< k-means starts from random samples
    bool keepBasis = false;       ///< RBF training leaves the centres and widths as they are
    bool principalStart = false;  ///< "neuroscale" starts from the principal components
    double widthScale = 0;        ///< see rbfsetfw

    double finalError = 0;
    std::int64_t errorEvaluations = 0;     ///< added to, not reset
    std::int64_t gradientEvaluations = 0;  ///< likewise

    double cycleLimit() const { return cycles == 0 ? 100 : cycles; }
    bool allowsCycle(std::int64_t cycle) const { return static_cast<double>(cycle) <= cycleLimit(); }

    /// Whether a step that moved the weights and the error by so much is within both precisions.
    bool converged(const arma::mat& weightChanges, double errorChange) const;

    /// The console lines that the trainers share, each as far as `display` asks for it.
    void printCycle(std::int64_t cycle, double error) const;
    void warnOutOfCycles() const;
};

class NetworkNotFinite : public Refusal {
public:
    NetworkNotFinite() : Refusal("The training did not arrive at a finite network.") {}
};

/// Throws unless all values are finite: the first for what a trainer is given, the second for what it arrives
/// at.
void requireFiniteData(const arma::mat& x, const arma::mat& t);
void requireFiniteResult(const arma::mat& values);

}  // namespace brevak::networks
