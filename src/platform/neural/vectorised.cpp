#include "platform/neural/vectorised.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "platform/numeric/vector_widths.h"

// Everything here is free of branches and library calls, so that the compiler can vectorise it.

#define FOR_EVERY_VECTOR_WIDTH FOR_VECTOR_WIDTHS("avx512f", "avx2", "default")

namespace brevak {
namespace {

/// Adding this to a number below 2^51 rounds it to a whole number, which then stands in the lowest bits.
constexpr double rounder = 0x1.8p52;

[[gnu::always_inline]] inline double rounded(double x) {
    return (x + rounder) - rounder;
}

/// For a whole k from -1022 to 1023.
[[gnu::always_inline]] inline double twoToThe(double k) {
    constexpr double exponentBias = 1023;
    constexpr int mantissaBits = 52;
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(k + (rounder + exponentBias)) << mantissaBits);
}

/// x - k ln(2), without the rounding error of the product.
[[gnu::always_inline]] inline double lessLogarithms(double x, double k) {
    constexpr double ln2High = 0x1.62e42fee00000p-1;
    constexpr double ln2Low = 0x1.a39ef35793c76p-33;
    return x - k * ln2High - k * ln2Low;
}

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

/// |x|, but no more than `limit`. NaN stays NaN.
[[gnu::always_inline]] inline double limitedMagnitude(double x, double limit) {
    constexpr auto infinityBits = std::bit_cast<std::int64_t>(std::numeric_limits<double>::infinity());
    const auto limitBits = std::bit_cast<std::int64_t>(limit);
    const auto bits = std::bit_cast<std::int64_t>(std::abs(x));
    const std::int64_t beyond = ((limitBits - bits) & ~(infinityBits - bits)) >> 63;  // all ones or all zeros
    return std::bit_cast<double>((limitBits & beyond) | (bits & ~beyond));
}

[[gnu::always_inline]] inline double tanhOf(double x) {
    constexpr double roundsToOne = 20;
    const double y = 2 * limitedMagnitude(x, roundsToOne);
    const double k = rounded(y * std::numbers::log2e);
    const double expm1 = twoToThe(k) * smallExpm1(lessLogarithms(y, k)) + (twoToThe(k) - 1);
    return std::copysign(expm1 / (expm1 + 2), x);
}

[[gnu::always_inline]] inline double expOf(double x) {
    constexpr double farOutOfRange = 800;
    const double y = std::copysign(limitedMagnitude(x, farOutOfRange), x);
    const double k = rounded(y * std::numbers::log2e);
    // Scaling in two steps lets the result overflow and underflow as it should.
    const double half = rounded(k / 2);
    return (1 + smallExpm1(lessLogarithms(y, k))) * twoToThe(half) * twoToThe(k - half);
}

constexpr std::size_t lanes = 8;

FOR_EVERY_VECTOR_WIDTH void tanhOfEach(double* values, std::size_t count, double bias) {
    for (; count >= lanes; count -= lanes, values += lanes) {
        for (std::size_t i = 0; i < lanes; ++i) values[i] = tanhOf(values[i] + bias);
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = tanhOf(values[i] + bias);
}

FOR_EVERY_VECTOR_WIDTH void expOfEach(double* values, std::size_t count) {
    for (; count >= lanes; count -= lanes, values += lanes) {
        for (std::size_t i = 0; i < lanes; ++i) values[i] = expOf(values[i]);
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = expOf(values[i]);
}

}  // namespace

void applyTanh(arma::mat& values, const arma::rowvec& biases) {
    if (values.is_empty()) return;
    for (arma::uword column = 0; column < values.n_cols; ++column) {
        tanhOfEach(values.colptr(column), values.n_rows, biases(column));
    }
}

void applyExp(arma::mat& values) {
    expOfEach(values.memptr(), values.n_elem);
}

}  // namespace brevak
