#include "shell/data/cleaning.h"

#include <algorithm>
#include <iostream>
#include <numeric>

#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"

namespace brevak {
namespace {

constexpr double missingNumber = -9999;
constexpr arma::uword neighbourCount = 5;

bool isMarked(double value, MissingMarker marker) {
    return marker == MissingMarker::NaN ? std::isnan(value) : value == missingNumber;
}

arma::uvec markedPerRow(const arma::mat& data, MissingMarker marker) {
    arma::uvec counts(data.n_rows, arma::fill::zeros);
    for (arma::uword column = 0; column < data.n_cols; ++column) {
        for (arma::uword row = 0; row < data.n_rows; ++row)
            counts[row] += isMarked(data.at(row, column), marker);
    }
    return counts;
}

/// The `count` rows of `population` nearest to `sample`, nearest first, without regard to one column.
std::vector<arma::uword> nearestRows(const arma::rowvec& sample, const arma::mat& population,
                                     arma::uword ignoredColumn, arma::uword count) {
    arma::vec distances(population.n_rows, arma::fill::zeros);
    for (arma::uword column = 0; column < sample.n_elem; ++column) {
        if (column != ignoredColumn) distances += arma::square(population.col(column) - sample[column]);
    }
    std::vector<arma::uword> rows(population.n_rows);
    std::iota(rows.begin(), rows.end(), 0);
    std::vector<arma::uword> nearest(std::min(count, population.n_rows));
    std::ranges::partial_sort_copy(rows, nearest, [&](arma::uword a, arma::uword b) {
        return sortsBefore(distances[a], distances[b]) || (a < b && !sortsBefore(distances[b], distances[a]));
    });
    return nearest;
}

}  // namespace

arma::uvec zeroRangeColumns(const arma::mat& data) {
    if (data.n_rows < 2) return {};
    return arma::find(columnMaxima(data) - columnMinima(data) == 0);
}

TreatedData treatMissingValues(arma::mat data, MissingMarker marker) {
    arma::uvec marked = markedPerRow(data, marker);
    if (!arma::any(marked)) return {std::move(data)};

    const arma::mat complete = data.rows(arma::find(marked == 0));
    arma::uword filled = 0;
    for (const arma::uword row : arma::uvec(arma::find(marked == 1))) {
        // A sample that also holds the other kind of marker comes back unfilled, and is removed.
        const arma::rowvec sample = fmissingvar1(data.row(row), complete, neighbourCount);
        if (arma::any(markedPerRow(sample, marker))) continue;
        data.row(row) = sample;
        marked[row] = 0;
        ++filled;
    }
    return {data.rows(arma::find(marked == 0)), arma::conv_to<arma::vec>::from(arma::find(marked)) + 1,
            filled};
}

arma::rowvec fmissingvar1(arma::rowvec vPatient, const arma::mat& mPopulation, arma::uword nUnit) {
    const arma::uvec missing =
        arma::join_cols(arma::find(vPatient == missingNumber), arma::find_nan(vPatient));
    if (missing.n_elem != 1) {
        std::cout << (missing.is_empty() ? "No Missing Variable" : "Too Many Missing Variables") << std::endl;
        return vPatient;
    }
    if (mPopulation.n_rows == 0) {
        throw Refusal("The missing values cannot be estimated, because no sample is complete.");
    }
    const arma::uword column = missing[0];
    const std::vector<arma::uword> neighbours = nearestRows(vPatient, mPopulation, column, nUnit);
    double sum = 0;
    for (const arma::uword row : neighbours) sum += mPopulation(row, column);
    vPatient[column] = sum / static_cast<double>(neighbours.size());
    return vPatient;
}

}  // namespace brevak
