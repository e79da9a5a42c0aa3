#include "learners/svm_kernel.h"

#include <cmath>
#include <limits>

#include "platform/numeric/linear_algebra.h"

namespace brevak::learners {
namespace {

/// Kernel columns are computed in blocks of about this many values, at most 256 columns, and windows repaint
/// between the blocks: a million values, with their products and exponentials, take some tens of
/// milliseconds. A block is also written first as it comes, so that a new kernel's memory is faulted in piece
/// by piece.
constexpr arma::uword blockValues = arma::uword{1} << 20U;
constexpr arma::uword mostBlockColumns = 256;

/// Up to this degree, a polynomial kernel is a sum of matrix products. Beyond it, the products' rounding,
/// which grows with the binomial coefficients, would cost more digits than raising each product.
constexpr double mostProductDegree = 10;

/// Calls `block(first, count)` for consecutive blocks of the columns of `rows` values each, pulsing between
/// them.
void inBlocks(arma::uword rows, arma::uword columns, Progress& progress, const auto& block) {
    const arma::uword width =
        std::clamp<arma::uword>(blockValues / std::max<arma::uword>(rows, 1), 1, mostBlockColumns);
    for (arma::uword first = 0; first < columns; first += width) {
        progress.pulse();
        block(first, std::min(width, columns - first));
    }
}

/// exp(-mu |a - b|^2) for all pairs of `samples` (rows) and `columns`.
///
/// Most pairs come from |a|^2 + |b|^2 - 2 a.b, on data centred first: distances do not change, and the norms,
/// whose rounding the sum keeps, shrink to the data's spread. That sum is off by at most a few roundings of
/// the two norms, which change the value by mu times as much, relatively. The pair's distance is summed
/// feature by feature from the given data instead where it is within that rounding of 0 (equal samples then
/// give 1), and where the rounding could be felt in the value (norms large beside 1 / mu) unless the value
/// surely underflows. These are the close pairs: few beside all.
arma::mat gaussian(const arma::mat& samples, const arma::mat& columns, double mu, Progress& progress) {
    arma::mat values(samples.n_rows, columns.n_cols, arma::fill::none);
    if (values.is_empty()) return values;
    const arma::uword features = samples.n_cols;
    const arma::rowvec centre = arma::mean(samples, 0);
    const arma::mat centredSamples = samples.each_row() - centre;
    const arma::mat centredColumns = columns.each_col() - centre.t();
    const arma::vec sampleNorms = arma::sum(arma::square(centredSamples), 1);
    const arma::rowvec columnNorms = arma::sum(arma::square(centredColumns), 0);

    // A bound on the sum's rounding, per unit of the two norms: each norm and the product carry at most one
    // rounding per feature, and the centring and the sum two more; twice that, for safety.
    const double rounding = static_cast<double>(2 * features + 2) * std::numeric_limits<double>::epsilon();
    // The most that the bound may change a value, relatively, half of it left to the rounding of exp and of
    // the direct sums; and the exponent beyond which exp gives 0.
    constexpr double unfelt = 1e-12;
    constexpr double underflow = 746;
    const double closeNorms = mu > 0 ? unfelt / (mu * rounding) : arma::datum::inf;
    const arma::mat samplesByColumn = samples.t();  // each sample's features side by side

    inBlocks(samples.n_rows, columns.n_cols, progress, [&](arma::uword first, arma::uword count) {
        values.cols(first, first + count - 1).zeros();
        addProduct(values, -2, centredSamples, centredColumns, first, count);
        for (arma::uword column = first; column < first + count; ++column) {
            double* distances = values.colptr(column);
            const double* b = columns.colptr(column);
            for (arma::uword row = 0; row < values.n_rows; ++row) {
                const double norms = sampleNorms[row] + columnNorms[column];
                double distance = distances[row] + norms;
                const double error = rounding * norms;
                if (distance < error || (norms > closeNorms && mu * (distance - error) < underflow)) {
                    const double* a = samplesByColumn.colptr(row);
                    distance = 0;
                    for (arma::uword feature = 0; feature < features; ++feature) {
                        const double difference = a[feature] - b[feature];
                        distance += difference * difference;
                    }
                }
                distances[row] = std::exp(-mu * (distance < 0 ? 0 : distance));
            }
        }
    });
    return values;
}

/// The Gaussian kernel of the samples with themselves: symmetric, with 1 on its diagonal.
arma::mat squareGaussian(const arma::mat& samples, double mu, Progress& progress) {
    arma::mat values = arma::symmatu(gaussian(samples, samples.t(), mu, progress));
    values.diag().ones();
    return values;
}

/// The sum over the features of (a b + 1)^degree, expanded by the binomial theorem: the term of power k is
/// (degree choose k) times the product of the k-th powers of the samples and of the columns.
arma::mat wholePolynomial(const arma::mat& samples, const arma::mat& columns, int degree,
                          Progress& progress) {
    arma::mat values(samples.n_rows, columns.n_cols, arma::fill::none);
    inBlocks(samples.n_rows, columns.n_cols, progress, [&](arma::uword first, arma::uword count) {
        values.cols(first, first + count - 1).fill(static_cast<double>(samples.n_cols));
    });
    arma::mat samplePowers = samples;
    arma::mat columnPowers = columns;
    double coefficient = 1;
    for (int power = 1; power <= degree; ++power) {
        coefficient = coefficient * (degree - power + 1) / power;
        if (power > 1) {
            samplePowers %= samples;
            columnPowers %= columns;
        }
        inBlocks(samples.n_rows, columns.n_cols, progress, [&](arma::uword first, arma::uword count) {
            addProduct(values, coefficient, samplePowers, columnPowers, first, count);
        });
    }
    return values;
}

arma::mat polynomial(const arma::mat& samples, const arma::mat& columns, double degree, Progress& progress) {
    if (degree >= 0 && degree <= mostProductDegree && degree == std::floor(degree))
        return wholePolynomial(samples, columns, static_cast<int>(degree), progress);
    arma::mat values(samples.n_rows, columns.n_cols, arma::fill::zeros);
    for (arma::uword column = 0; column < columns.n_cols; ++column) {
        progress.pulse();
        auto sums = values.col(column);
        for (arma::uword feature = 0; feature < samples.n_cols; ++feature)
            sums += arma::pow(samples.col(feature) * columns(feature, column) + 1, degree);
    }
    return values;
}

}  // namespace

arma::mat svmkernel(const arma::mat& samples, const arma::mat& columns, Kernel kernel, Progress& progress) {
    if (samples.n_cols != columns.n_rows) throw std::logic_error("non-compatible sizes");
    if (kernel.code == KernelCode::Gaussian) {
        if (arma::size(samples) == arma::size(columns.t()) &&
            arma::all(arma::vectorise(samples.t() == columns)))
            return squareGaussian(samples, kernel.mu, progress);
        return gaussian(samples, columns, kernel.mu, progress);
    }
    if (kernel.code == KernelCode::Polynomial) return polynomial(samples, columns, kernel.mu, progress);
    throw std::logic_error("The kernel must be polynomial or Gaussian.");
}

ReducedKernel bvak_svmkernel(const arma::mat& samples, double fraction, Kernel kernel, Random& random,
                             Progress& progress) {
    const auto count = static_cast<arma::uword>(fraction * static_cast<double>(samples.n_rows));
    const arma::uvec drawn = random.randperm(samples.n_rows).head(count);
    arma::mat reducedSet = samples.rows(drawn).t();
    return {svmkernel(samples, reducedSet, kernel, progress), std::move(reducedSet)};
}

}  // namespace brevak::learners
