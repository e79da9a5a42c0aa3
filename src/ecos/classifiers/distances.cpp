#include "ecos/classifiers/distances.h"

#include <array>
#include <cmath>
#include <numeric>

#include "platform/numeric/vector_widths.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace brevak::ecos {
namespace {

constexpr std::size_t blockPoints = PointBlocks::width;

double squaredLength(std::span<const double> point) {
    return std::inner_product(point.begin(), point.end(), point.begin(), 0.0);
}

/// sqrt|a.a + b.b - 2 a.b| / divisor in place of a.b, for a block of points. The roots and quotients are
/// correctly rounded whether taken one or two at a time, so the bits are the same either way; two at a time,
/// they take half as long, and a root taken alone must also check the sign for the library's error number.
[[gnu::always_inline]] inline void finishBlock(double* sums, const double* squaredLengths, double own,
                                               double divisor) {
#ifdef __SSE2__
    const __m128d ownLength = _mm_set1_pd(own);
    const __m128d two = _mm_set1_pd(2);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d divisors = _mm_set1_pd(divisor);
    for (std::size_t i = 0; i < blockPoints; i += 2) {
        const __m128d squared = _mm_sub_pd(_mm_add_pd(_mm_loadu_pd(squaredLengths + i), ownLength),
                                           _mm_mul_pd(two, _mm_loadu_pd(sums + i)));
        _mm_storeu_pd(sums + i, _mm_div_pd(_mm_sqrt_pd(_mm_andnot_pd(sign, squared)), divisors));
    }
#else
    for (std::size_t i = 0; i < blockPoints; ++i)
        sums[i] = std::sqrt(std::abs(squaredLengths[i] + own - 2 * sums[i])) / divisor;
#endif
}

FOR_VECTOR_WIDTHS("avx2", "default")
void measureBlocks(const double* blocks, const double* squaredLengths, std::span<const double> sample,
                   double divisor, std::span<double> distances) {
    const double own = squaredLength(sample);
    for (std::size_t first = 0; first < distances.size(); first += blockPoints) {
        std::array<double, blockPoints> sums{};
        for (const double value : sample) {
#pragma GCC unroll 16
            for (std::size_t i = 0; i < blockPoints; ++i) sums[i] += blocks[i] * value;
            blocks += blockPoints;
        }
        finishBlock(sums.data(), squaredLengths + first, own, divisor);
        std::ranges::copy(sums, &distances[first]);
    }
}

}  // namespace

void PointTable::add(std::span<const double> point) {
    if (point.size() != points_.dimension())
        throw std::logic_error("A and B should have the same number of features");
    const std::size_t count = points_.count();
    if (count % blockPoints == 0) {
        squaredLengths_.resize(count + blockPoints);
        distances_.resize(count + blockPoints);
    }
    points_.add(point);
    squaredLengths_[count] = squaredLength(point);
}

std::span<const double> PointTable::distancesTo(std::span<const double> sample) {
    if (sample.size() != points_.dimension())
        throw std::logic_error("A and B should have the same number of features");
    measureBlocks(points_.data(), squaredLengths_.data(), sample, divisor_, distances_);
    return std::span(distances_).first(points_.count());
}

arma::mat euc(const arma::mat& a, const arma::mat& b) {
    if (a.n_cols != b.n_cols) throw std::logic_error("A and B should have the same number of features");
    if (a.n_rows != 1 && b.n_rows != 1 && a.n_rows != b.n_rows) {
        throw std::logic_error("A and B should have the same number of samples or have a single sample "
                               "in A and many samples in B");
    }
    const arma::mat points = a.t();
    const arma::mat samples = b.t();
    PointTable table(a.n_cols, 1);
    for (arma::uword point = 0; point < a.n_rows; ++point) table.add(columnOf(points, point));
    arma::mat distances(a.n_rows, b.n_rows);
    for (arma::uword sample = 0; sample < b.n_rows; ++sample) {
        std::ranges::copy(table.distancesTo(columnOf(samples, sample)), distances.colptr(sample));
    }
    return distances;
}

arma::vec ndist(const arma::mat& data, const arma::rowvec& sample, Distance type) {
    if (type == Distance::Euclidean) return euc(data, sample);
    return arma::sum(arma::abs(data.each_row() - sample), 1);
}

}  // namespace brevak::ecos
