#include "features/residue.h"

#include <numeric>
#include <span>

#include "platform/numeric/vector_widths.h"

namespace brevak::features {
namespace {

std::vector<arma::uword> firstPositions(arma::uword count) {
    std::vector<arma::uword> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

arma::uword take(std::vector<arma::uword>& list, arma::uword position) {
    const arma::uword taken = list.at(position);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
    return taken;
}

double meanInOrder(const arma::vec& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.n_elem);
}

arma::rowvec meansInOrder(const arma::mat& values) {
    arma::rowvec means(values.n_cols);
    for (arma::uword j = 0; j < values.n_cols; ++j) means(j) = meanInOrder(values.unsafe_col(j));
    return means;
}

/// The matrix and its means, in the notation of the mean squared residue. Row i is column i of `transposed`.
struct Terms {
    const arma::mat& transposed;
    const arma::rowvec& aiJ;
    arma::vec aIj;
    double aIJ;
};

/// Four neighbouring values of a row, in one vector register.
constexpr arma::uword lanes = 4;
using Pack [[gnu::vector_size(lanes * sizeof(double)), gnu::aligned(alignof(double)), gnu::may_alias]] =
    double;

const Pack& packAt(const double* values) {
    return *reinterpret_cast<const Pack*>(values);
}

Pack& packAt(double* values) {
    return *reinterpret_cast<Pack*>(values);
}

/// Adds each of `rows` to the sums of the columns.
FOR_VECTOR_WIDTHS("avx2", "default")
void sumColumns(const arma::mat& transposed, std::span<const arma::uword> rows, double* sums) {
    const arma::uword width = transposed.n_rows;
    for (const arma::uword row : rows) {
        const double* values = transposed.colptr(row);
        arma::uword j = 0;
        for (; j + lanes <= width; j += lanes) packAt(sums + j) += packAt(values + j);
        for (; j < width; ++j) sums[j] += values[j];
    }
}

/// Adds the squared residues of each of `rows` to the sums of the columns, and writes the sum of each row.
FOR_VECTOR_WIDTHS("avx2", "default")
void sumResidues(const Terms& terms, std::span<const arma::uword> rows, double* rowSums, double* columnSums) {
    const arma::uword width = terms.aIj.n_elem;
    const double* aIj = terms.aIj.memptr();
    const double aIJ = terms.aIJ;
    for (const arma::uword row : rows) {
        const double* values = terms.transposed.colptr(row);
        const double aiJ = terms.aiJ[row];
        double sum = 0;
        arma::uword j = 0;
        for (; j + lanes <= width; j += lanes) {
            const Pack residues = packAt(values + j) - aiJ - packAt(aIj + j) + aIJ;
            const Pack squares = residues * residues;
            packAt(columnSums + j) += squares;
            sum = sum + squares[0] + squares[1] + squares[2] + squares[3];
        }
        for (; j < width; ++j) {
            const double residue = values[j] - aiJ - aIj[j] + aIJ;
            columnSums[j] += residue * residue;
            sum += residue * residue;
        }
        *rowSums++ = sum;
    }
}

}  // namespace

Submatrix::Submatrix(const arma::mat& data)
    : transposed_(data.t()),
      rowMeans_(meansInOrder(transposed_)),
      rows_(firstPositions(data.n_rows)),
      columns_(firstPositions(data.n_cols)) {}

arma::uword Submatrix::removeRow(arma::uword position) {
    return take(rows_, position);
}

arma::uword Submatrix::removeColumn(arma::uword position) {
    transposed_.shed_row(position);
    rowMeans_ = meansInOrder(transposed_);
    return take(columns_, position);
}

ResidueScores Submatrix::scores() const {
    const auto height = static_cast<double>(rowCount());
    const auto width = static_cast<double>(columnCount());

    Terms terms{transposed_, rowMeans_, arma::zeros(columnCount())};
    sumColumns(transposed_, rows_, terms.aIj.memptr());
    terms.aIj /= height;
    terms.aIJ = meanInOrder(terms.aIj);

    ResidueScores scores{arma::zeros(rowCount()), arma::zeros(columnCount())};
    sumResidues(terms, rows_, scores.di.memptr(), scores.dj.memptr());
    scores.di /= width;
    scores.dj /= height;
    scores.HIJ = meanInOrder(scores.dj);
    return scores;
}

}  // namespace brevak::features
