#include "platform/numeric/covariance.h"

#include <stdexcept>

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/measures.h"

namespace brevak {
namespace {

/// Samples are centred this many at a time: a centred copy of them all would cost as much as the product.
constexpr arma::uword blockRows = 384;

}  // namespace

void addCrossProducts(const arma::mat& block, double weight, arma::mat& sum, Progress& progress) {
    addCrossProducts(block, 0, block.n_rows, weight, sum, progress);
}

void addCrossProducts(const arma::mat& rows, arma::uword first, arma::uword count, double weight,
                      arma::mat& sum, Progress& progress) {
    if (count == 0 || rows.n_cols == 0) return;
    if (first + count > rows.n_rows) throw std::logic_error("The rows lie beyond the matrix.");
    const auto depth = static_cast<arma::blas_int>(count);
    const auto order = static_cast<arma::blas_int>(rows.n_rows);
    const auto columns = static_cast<arma::blas_int>(rows.n_cols);
    const double keep = 1;
    // The library packs the rows into blocks of its own before it sums them, wherever they lie.
    largeCall(
        static_cast<double>(count) * static_cast<double>(rows.n_cols) * static_cast<double>(rows.n_cols) / 2,
        progress, [&] {
            arma::blas::syrk("U", "T", &columns, &depth, &weight, rows.memptr() + first, &order, &keep,
                             sum.memptr(), &columns);
        });
}

arma::mat covariance(const arma::mat& data, Progress& progress) {
    arma::mat sum(data.n_cols, data.n_cols);
    if (data.is_empty()) return sum;

    const arma::rowvec means = columnMeans(data);
    const double weight = 1 / std::max(static_cast<double>(data.n_rows) - 1, 1.0);
    arma::mat block;
    for (arma::uword first = 0; first < data.n_rows; first += blockRows) {
        progress.pulse();
        // Copied and centred in one pass.
        const arma::uword rows = std::min(first + blockRows, data.n_rows) - first;
        block.set_size(rows, data.n_cols);
        for (arma::uword column = 0; column < data.n_cols; ++column) {
            const double* from = data.colptr(column) + first;
            double* to = block.colptr(column);
            const double mean = means[column];
            for (arma::uword row = 0; row < rows; ++row) to[row] = from[row] - mean;
        }
        addCrossProducts(block, weight, sum);
    }
    sum = arma::symmatu(sum);
    return sum;
}

}  // namespace brevak
