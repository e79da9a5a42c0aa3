#include "platform/numeric/covariance.h"

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/measures.h"

namespace brevak {
namespace {

/// Samples are centred this many at a time: a centred copy of them all would cost as much as the product.
constexpr arma::uword blockRows = 384;

}  // namespace

void addCrossProducts(const arma::mat& block, double weight, arma::mat& sum, Progress& progress) {
    if (block.is_empty()) return;
    const auto rows = static_cast<arma::blas_int>(block.n_rows);
    const auto columns = static_cast<arma::blas_int>(block.n_cols);
    const double keep = 1;
    largeCall(static_cast<double>(block.n_elem) * static_cast<double>(block.n_cols) / 2, progress, [&] {
        arma::blas::syrk("U", "T", &columns, &rows, &weight, block.memptr(), &rows, &keep, sum.memptr(),
                         &columns);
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
