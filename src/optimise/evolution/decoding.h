#pragma once

#include <cmath>
#include <span>

#include "optimise/evolution/variation.h"

// From genes to the values of a variable.

namespace brevak::optimise {

/// How a genome writes its variables, which lie side by side in it.
enum class Coding {
    Genes,  ///< a gene from 0 to 1 for each number of a variable's value
    Bits    ///< each variable's own number of bits
};

/// The bit that a gene stands for, in either coding.
inline double bitOf(double gene) {
    return gene < 0.5 ? 0 : 1;
}

/// The ends of a variable's range. `lower` may be the greater; the values then run downwards.
struct Bounds {
    double lower = 0;
    double upper = 0;

    double realAt(double fraction) const { return fraction * (upper - lower) + lower; }

    /// Each whole number, both ends included, has an equal part of the fractions from 0 to below 1.
    double wholeAt(double fraction) const { return std::floor(fraction * (upper - lower + 1) + lower); }

    /// Equal steps from `lower` for all zeros to `upper` for all ones.
    double realOfBits(std::span<const double> bits) const {
        return lower + bin2dec(bits) * (upper - lower) / (codes(bits) - 1);
    }

    double wholeOfBits(std::span<const double> bits) const { return wholeAt(bin2dec(bits) / codes(bits)); }

    bool operator==(const Bounds&) const = default;

private:
    static double codes(std::span<const double> bits) { return std::ldexp(1, static_cast<int>(bits.size())); }
};

}  // namespace brevak::optimise
