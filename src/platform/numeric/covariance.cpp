#include "platform/numeric/covariance.h"

#include <stdexcept>

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/measures.h"

namespace brevak {
namespace {

/// Samples are centred this many at a time: a centred copy of them all would cost as much as the product.
constexpr arma::uword blockRows = 384;
/// A value copied costs about as long as 16 multiply-adds of a large product.
constexpr double multiplyAddsPerValue = 16;

/// `sum` = weight R'R + keep `sum`, in its upper triangle, where R is the `count` rows of `rows` from
/// `first`. With `keep` 0 the library writes the triangle without reading it, then adds the products to those
/// zeros: the bits of a sum that began at zero. The library packs the rows into blocks of its own before it
/// sums them, wherever they lie.
void crossProducts(const arma::mat& rows, arma::uword first, arma::uword count, double weight, double keep,
                   arma::mat& sum, Progress& progress) {
    const auto depth = static_cast<arma::blas_int>(count);
    const auto order = static_cast<arma::blas_int>(rows.n_rows);
    const auto columns = static_cast<arma::blas_int>(rows.n_cols);
    largeCall(
        static_cast<double>(count) * static_cast<double>(rows.n_cols) * static_cast<double>(rows.n_cols) / 2,
        progress, [&] {
            arma::blas::syrk("U", "T", &columns, &depth, &weight, rows.memptr() + first, &order, &keep,
                             sum.memptr(), &columns);
        });
}

}  // namespace

void addCrossProducts(const arma::mat& block, double weight, arma::mat& sum, Progress& progress) {
    if (!block.is_empty()) crossProducts(block, 0, block.n_rows, weight, 1, sum, progress);
}

void addCrossProducts(const arma::mat& rows, arma::uword first, arma::uword count, double weight,
                      arma::mat& sum, Progress& progress) {
    if (count == 0 || rows.n_cols == 0) return;
    if (first + count > rows.n_rows) throw std::logic_error("The rows lie beyond the matrix.");
    crossProducts(rows, first, count, weight, 1, sum, progress);
}

arma::mat covariance(const arma::mat& data, Progress& progress) {
    if (data.is_empty()) return arma::mat(data.n_cols, data.n_cols, arma::fill::zeros);

    // The cores are watched during the means and the first block's copy, which come before its product.
    const double blockWork = static_cast<double>(std::min(blockRows, data.n_rows)) *
                             static_cast<double>(data.n_cols) * static_cast<double>(data.n_cols) / 2;
    if (blockWork >= UsingCores::leastWork()) watchCoresAhead();
    // Not filled first: the first block's product writes the triangle whole, in the library's threads where
    // it has them, and with the figures of a sum that began at zero; the lower triangle is copied at the end.
    arma::mat sum(data.n_cols, data.n_cols, arma::fill::none);
    const arma::rowvec means = columnMeans(data);
    const double weight = 1 / std::max(static_cast<double>(data.n_rows) - 1, 1.0);
    arma::mat block;
    for (arma::uword first = 0; first < data.n_rows; first += blockRows) {
        progress.pulse();
        // Copied and centred in one pass, in blocks of columns on the free cores: each value by itself, so
        // with the same bits on any count.
        const arma::uword rows = std::min(first + blockRows, data.n_rows) - first;
        block.set_size(rows, data.n_cols);
        inBlocksOfItems(data.n_cols, multiplyAddsPerValue * static_cast<double>(block.n_elem), 16,
                        Progress::none(), [&](arma::uword from, arma::uword count) {
                            for (arma::uword column = from; column < from + count; ++column) {
                                const double* values = data.colptr(column) + first;
                                double* centred = block.colptr(column);
                                const double mean = means[column];
                                for (arma::uword row = 0; row < rows; ++row)
                                    centred[row] = values[row] - mean;
                            }
                        });
        crossProducts(block, 0, block.n_rows, weight, first == 0 ? 0 : 1, sum, Progress::none());
    }
    sum = arma::symmatu(sum);
    return sum;
}

}  // namespace brevak
