#include "platform/numeric/covariance.h"

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/measures.h"

namespace brevak {
namespace {

/// Samples are centred this many at a time: a centred copy of them all would cost as much as the product.
constexpr arma::uword blockRows = 384;

/// Adds `weight` B'B to the upper triangle of `sum` in blocks of its columns on `team`: each block's own
/// triangle by one call of the library and the rectangle above it by another. Each entry is then summed as
/// the library's one call over all columns sums it, so the bits are those of `addCrossProducts`, on any count
/// of threads. One thread makes that one call, as the blocks' rectangles read the rows again: 384 x 1000 took
/// a third as long again in blocks.
void addCrossProductsInBlocks(const arma::mat& block, double weight, arma::mat& sum, StepTeam& team) {
    const arma::uword columns = block.n_cols;
    const auto rows = static_cast<arma::blas_int>(block.n_rows);
    const auto order = static_cast<arma::blas_int>(columns);
    const double keep = 1;
    // A block of columns reads the rows of all those before it again, so 64 columns at least.
    team.inBlocks(
        columns, static_cast<double>(block.n_elem) * static_cast<double>(columns) / 2, 64,
        [&](arma::uword first, arma::uword count) {
            // Mirrored, so that the widest rectangles, of the last columns, are taken first.
            const arma::uword from = columns - first - count;
            const auto width = static_cast<arma::blas_int>(count);
            arma::blas::syrk("U", "T", &width, &rows, &weight, block.colptr(from), &rows, &keep,
                             sum.colptr(from) + from, &order);
            if (from == 0) return;
            const auto above = static_cast<arma::blas_int>(from);
            arma::blas::gemm("T", "N", &above, &width, &rows, &weight, block.memptr(), &rows,
                             block.colptr(from), &rows, &keep, sum.colptr(from), &order);
        },
        [&] {
            arma::blas::syrk("U", "T", &order, &rows, &weight, block.memptr(), &rows, &keep, sum.memptr(),
                             &order);
        });
}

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
    // One team for all the blocks of samples, whose free cores are counted once for the whole product.
    StepTeam team(static_cast<double>(data.n_elem) * static_cast<double>(data.n_cols) / 2, progress);
    arma::mat block;
    for (arma::uword first = 0; first < data.n_rows; first += blockRows) {
        progress.pulse();
        const arma::uword last = std::min(first + blockRows, data.n_rows) - 1;
        block.set_size(last - first + 1, data.n_cols);
        team.inBlocks(data.n_cols, static_cast<double>(block.n_elem), 4 * 16,
                      [&](arma::uword from, arma::uword count) {
                          for (arma::uword column = from; column < from + count; ++column)
                              block.col(column) = data.col(column).subvec(first, last) - means(column);
                      });
        addCrossProductsInBlocks(block, weight, sum, team);
    }
    sum = arma::symmatu(sum);
    return sum;
}

}  // namespace brevak
