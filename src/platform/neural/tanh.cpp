#include "platform/neural/tanh.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

// Everything here is free of branches and library calls, so that the compiler can vectorise it.

namespace brevak {
namespace {

/// e^r - 1 for |r| <= ln(2) / 2: the Taylor series to r^13, grouped so that the products can overlap.
[[gnu::always_inline]] inline double smallExpm1(double r) {
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double low = (1.0 / 2 + r * (1.0 / 6)) + r2 * (1.0 / 24 + r * (1.0 / 120));
    const double middle = (1.0 / 720 + r * (1.0 / 5040)) + r2 * (1.0 / 40320 + r * (1.0 / 362880));
    const double high =
        (1.0 / 3628800 + r * (1.0 / 39916800)) + r2 * (1.0 / 479001600 + r * (1.0 / 6227020800));
    return r + r2 * (low + r4 * (middle + r4 * high));
}

/// e^y - 1 for 0 <= y < 700, by way of y = k ln(2) + r.
[[gnu::always_inline]] inline double positiveExpm1(double y) {
    constexpr double ln2High = 0x1.62e42fee00000p-1;
    constexpr double ln2Low = 0x1.a39ef35793c76p-33;
    constexpr int mantissaBits = 52;
    // Adding this rounds to a whole number, and leaves the exponent field of 2^k in the lowest bits.
    constexpr double rounder = 0x1p52 + 1023;

    const double rounded = y * std::numbers::log2e + rounder;
    const double k = rounded - rounder;
    const double twoToK = std::bit_cast<double>(std::bit_cast<std::uint64_t>(rounded) << mantissaBits);
    return twoToK * smallExpm1(y - k * ln2High - k * ln2Low) + (twoToK - 1);
}

/// |x|, but no more than 20, from where on tanh rounds to 1. NaN stays NaN.
[[gnu::always_inline]] inline double limitedMagnitude(double x) {
    constexpr auto limit = std::bit_cast<std::int64_t>(20.0);
    constexpr auto infinity = std::bit_cast<std::int64_t>(std::numeric_limits<double>::infinity());
    const auto bits = std::bit_cast<std::int64_t>(std::abs(x));
    const std::int64_t beyond = ((limit - bits) & ~(infinity - bits)) >> 63;  // all ones or all zeros
    return std::bit_cast<double>((limit & beyond) | (bits & ~beyond));
}

[[gnu::always_inline]] inline double tanhOf(double x) {
    const double grown = positiveExpm1(2 * limitedMagnitude(x));
    return std::copysign(grown / (grown + 2), x);
}

#ifdef __x86_64__
[[gnu::target_clones("avx512f", "avx2", "default")]]
#endif
void applyToColumn(double* values, std::size_t count, double bias) {
    constexpr std::size_t lanes = 8;
    for (; count >= lanes; count -= lanes, values += lanes) {
        for (std::size_t i = 0; i < lanes; ++i) values[i] = tanhOf(values[i] + bias);
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = tanhOf(values[i] + bias);
}

}  // namespace

void applyTanh(arma::mat& values, const arma::rowvec& biases) {
    if (values.is_empty()) return;
    for (arma::uword column = 0; column < values.n_cols; ++column) {
        applyToColumn(values.colptr(column), values.n_rows, biases(column));
    }
}

}  // namespace brevak
