#include "features/residue.h"

#include <array>
#include <numeric>
#include <span>

namespace brevak::features {
namespace {

/// Rows are scored this many at a time, so that their sums need not wait for one another.
constexpr std::size_t blockRows = 4;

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

/// Adds `Count` rows to the sums of the columns.
template <std::size_t Count>
[[gnu::always_inline]] inline void addRows(const arma::mat& transposed, const arma::uword* rows,
                                           double* __restrict sums) {
    for (arma::uword j = 0; j < transposed.n_rows; ++j) {
        for (std::size_t i = 0; i < Count; ++i) sums[j] += transposed.at(j, rows[i]);
    }
}

/// Adds the squared residues of `Count` rows to the sums of the columns, and writes those of the rows.
template <std::size_t Count>
[[gnu::always_inline]] inline void addResidues(const Terms& terms, const arma::uword* rows,
                                               double* __restrict rowSums, double* __restrict columnSums) {
    std::array<double, Count> sums{};
    for (arma::uword j = 0; j < terms.transposed.n_rows; ++j) {
        for (std::size_t i = 0; i < Count; ++i) {
            const double residue =
                terms.transposed.at(j, rows[i]) - terms.aiJ[rows[i]] - terms.aIj[j] + terms.aIJ;
            sums[i] += residue * residue;
            columnSums[j] += residue * residue;
        }
    }
    std::ranges::copy(sums, rowSums);
}

[[gnu::target_clones("avx2", "default")]] void sumColumns(const arma::mat& transposed,
                                                          std::span<const arma::uword> rows, double* sums) {
    std::size_t i = 0;
    for (; i + blockRows <= rows.size(); i += blockRows) addRows<blockRows>(transposed, &rows[i], sums);
    for (; i < rows.size(); ++i) addRows<1>(transposed, &rows[i], sums);
}

[[gnu::target_clones("avx2", "default")]] void sumResidues(const Terms& terms,
                                                           std::span<const arma::uword> rows, double* rowSums,
                                                           double* columnSums) {
    std::size_t i = 0;
    for (; i + blockRows <= rows.size(); i += blockRows) {
        addResidues<blockRows>(terms, &rows[i], rowSums + i, columnSums);
    }
    for (; i < rows.size(); ++i) addResidues<1>(terms, &rows[i], rowSums + i, columnSums);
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
