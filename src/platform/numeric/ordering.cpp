#include "platform/numeric/ordering.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "platform/numeric/linear_algebra.h"

namespace brevak {
namespace {

/// The best of `count` values that lie `stride` apart.
template <class Better>
Extreme firstBest(const double* values, arma::uword count, arma::uword stride, Better better) {
    if (count == 0) throw std::logic_error("There are no values to compare.");
    arma::uword first = 0;
    while (first < count && std::isnan(values[first * stride])) ++first;
    if (first == count) return {arma::datum::nan, 0};

    Extreme best{values[first * stride], first};
    for (arma::uword i = first + 1; i < count; ++i) {
        if (better(values[i * stride], best.value)) best = {values[i * stride], i};
    }
    return best;
}

template <class Better>
arma::rowvec columnBest(const arma::mat& values, Better better) {
    arma::rowvec best(values.n_cols);
    for (arma::uword column = 0; column < values.n_cols; ++column) {
        best[column] = firstBest(values.colptr(column), values.n_rows, 1, better).value;
    }
    return best;
}

}  // namespace

arma::uvec sortOrder(const arma::mat& values, SortDirection direction) {
    const double sign = direction == SortDirection::Ascending ? 1 : -1;
    std::vector<Extreme> keys(values.n_elem);
    for (arma::uword i = 0; i < values.n_elem; ++i) keys[i] = {sign * values[i], i};
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Extreme& a, const Extreme& b) { return sortsBefore(a.value, b.value); });

    arma::uvec order(values.n_elem);
    std::ranges::transform(keys, order.begin(), &Extreme::index);
    return order;
}

arma::uvec smallestFirst(const arma::mat& values, arma::uword count) {
    if (count > values.n_elem) throw std::logic_error("There are fewer values than asked for.");
    std::vector<arma::uword> order(values.n_elem);
    std::iota(order.begin(), order.end(), 0);
    // Equal values fall by position, as the stable sort leaves them.
    const auto before = [&values](arma::uword a, arma::uword b) {
        return sortsBefore(values[a], values[b]) || (!sortsBefore(values[b], values[a]) && a < b);
    };
    const auto end = order.begin() + static_cast<std::ptrdiff_t>(count);
    if (count < values.n_elem) std::nth_element(order.begin(), end, order.end(), before);
    std::sort(order.begin(), end, before);
    return arma::uvec(order.data(), count);
}

Extreme minimum(const arma::mat& values) {
    return firstBest(values.memptr(), values.n_elem, 1, std::less{});
}

Extreme maximum(const arma::mat& values) {
    return firstBest(values.memptr(), values.n_elem, 1, std::greater{});
}

arma::rowvec columnMinima(const arma::mat& values) {
    return columnBest(values, std::less{});
}

arma::rowvec columnMaxima(const arma::mat& values) {
    return columnBest(values, std::greater{});
}

namespace {

/// For each row, the column of its first best value, skipping NaN, as `firstBest` finds it along the row;
/// the columns are taken one after another, as they lie in memory, in blocks of rows on the free cores.
template <class Better>
arma::uvec rowBestIndices(const arma::mat& values, Better better) {
    arma::uvec indices(values.n_rows, arma::fill::zeros);
    if (values.n_rows == 0) return indices;
    if (values.n_cols == 0) throw std::logic_error("There are no values to compare.");
    // Blocks of at least a page of each column.
    constexpr arma::uword leastRows = 512;
    inBlocksOfItems(values.n_rows, static_cast<double>(values.n_elem), leastRows, Progress::none(),
                    [&](arma::uword first, arma::uword count) {
                        std::vector<double> best(values.colptr(0) + first, values.colptr(0) + first + count);
                        arma::uword* chosen = indices.memptr() + first;
                        for (arma::uword column = 1; column < values.n_cols; ++column) {
                            const double* entries = values.colptr(column) + first;
                            for (arma::uword row = 0; row < count; ++row) {
                                const double value = entries[row];
                                if (std::isnan(best[row]) ? !std::isnan(value) : better(value, best[row])) {
                                    best[row] = value;
                                    chosen[row] = column;
                                }
                            }
                        }
                    });
    return indices;
}

}  // namespace

arma::uvec rowMaximumIndices(const arma::mat& values) {
    return rowBestIndices(values, std::greater{});
}

arma::uvec rowMinimumIndices(const arma::mat& values) {
    return rowBestIndices(values, std::less{});
}

}  // namespace brevak
