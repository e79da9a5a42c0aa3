#include <algorithm>
#include <array>
#include <vector>

#include "learners/neighbours.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "platform/numeric/vector_widths.h"
#include "shell/data/samples.h"

namespace brevak::learners {
namespace {

constexpr arma::uword blockRows = 32;
using Block = std::array<double, blockRows>;

/// The squared distances from `query` to a block of rows that starts at `first`. Each row sums its inputs in
/// order, so the bits do not depend on the width of the processor's vectors.
FOR_VECTOR_WIDTHS("avx2", "default")
Block squaredDistances(const arma::mat& rows, arma::uword first, const arma::vec& query) {
    Block sums{};
    for (arma::uword input = 0; input < query.n_elem; ++input) {
        const double* values = rows.colptr(input) + first;
        const double value = query[input];
#pragma GCC unroll 32
        for (arma::uword i = 0; i < blockRows; ++i) sums[i] += (value - values[i]) * (value - values[i]);
    }
    return sums;
}

struct Neighbour {
    double distance;
    arma::uword row;
    double squared;  ///< before the root and the division by the number of inputs

    bool operator<(const Neighbour& other) const {
        return sortsBefore(distance, other.distance) ||
               (!sortsBefore(other.distance, distance) && row < other.row);
    }
};

/// Finds the training rows nearest to one query after another. A column is scaled again only when a query
/// lies outside its range, or the one before did.
class NeighbourSearch {
public:
    explicit NeighbourSearch(arma::mat inputs)
        : inputs_(std::move(inputs)),
          lowest_(columnMinima(inputs_)),
          highest_(columnMaxima(inputs_)),
          scaled_((inputs_.n_rows + blockRows - 1) / blockRows * blockRows, inputs_.n_cols,
                  arma::fill::zeros),
          scaledFor_(inputs_.n_cols, {arma::datum::nan, arma::datum::nan}) {}

    /// Nearest first.
    std::vector<Neighbour> nearest(const arma::rowvec& query, arma::uword count) {
        const arma::vec point = scaleFor(query);
        const double divisor = std::sqrt(static_cast<double>(inputs_.n_cols));
        std::vector<Neighbour> heap;
        double farthest =
            arma::datum::nan;  // squared; NaN admits every row, as is right until the heap is full
        for (arma::uword first = 0; first < inputs_.n_rows; first += blockRows) {
            const Block squares = squaredDistances(scaled_, first, point);
            const arma::uword rows = std::min(blockRows, inputs_.n_rows - first);
            for (arma::uword i = 0; i < rows; ++i) {
                if (squares[i] >= farthest) continue;
                heap.push_back({std::sqrt(squares[i]) / divisor, first + i, squares[i]});
                std::push_heap(heap.begin(), heap.end());
                if (heap.size() > count) {
                    std::pop_heap(heap.begin(), heap.end());
                    heap.pop_back();
                }
                if (heap.size() == count) farthest = heap.front().squared;
            }
        }
        std::sort_heap(heap.begin(), heap.end());
        return heap;
    }

private:
    using Range = std::pair<double, double>;

    arma::vec scaleFor(const arma::rowvec& query) {
        constexpr Range constantColumn{0.05, 0.95};
        arma::vec point(query.n_elem);
        for (arma::uword i = 0; i < query.n_elem; ++i) {
            Range range{std::fmin(lowest_[i], query[i]), std::fmax(highest_[i], query[i])};
            if (range.first == range.second) range = constantColumn;
            const auto [low, high] = range;
            if (range != scaledFor_[i])
                scaled_.col(i).head(inputs_.n_rows) = (inputs_.col(i) - low) / (high - low);
            scaledFor_[i] = range;
            point[i] = (query[i] - low) / (high - low);
        }
        return point;
    }

    arma::mat inputs_;
    arma::rowvec lowest_;
    arma::rowvec highest_;
    arma::mat scaled_;  ///< padded to whole blocks
    std::vector<Range> scaledFor_;
};

double weightedMean(const std::vector<Neighbour>& neighbours, const arma::vec& targets) {
    // Averaging the differences from the nearest target gives equal targets back exactly.
    const double nearestTarget = targets[neighbours.front().row];
    double sum = 0;
    double weights = 0;
    for (const Neighbour& neighbour : neighbours) {
        const double closeness = 1 - (neighbour.distance - neighbours.front().distance);
        sum += closeness * closeness * (targets[neighbour.row] - nearestTarget);
        weights += closeness * closeness;
    }
    return nearestTarget + sum / weights;
}

}  // namespace

KnnResult wknn0(const arma::mat& training, const arma::mat& queries, double k, Progress& progress) {
    if (training.n_cols != queries.n_cols) throw Refusal("The datasets differ in their columns.");
    const arma::mat points = inputsOf(queries);
    if (points.is_empty()) throw Refusal("The dataset has no inputs.");
    KnnResult result{.K = std::min(k, static_cast<double>(training.n_rows)),
                     .Out = arma::vec(queries.n_rows)};
    if (!(result.K >= 1)) throw Refusal("At least one neighbour is needed.");

    NeighbourSearch search(inputsOf(training));
    const arma::vec targets = targetsOf(training);
    Steps steps(progress, static_cast<double>(points.n_rows), "KNN is processing data, please wait");
    for (arma::uword row = 0; row < points.n_rows; ++row) {
        result.Out[row] =
            weightedMean(search.nearest(points.row(row), static_cast<arma::uword>(result.K)), targets);
        steps.advance();
    }
    result.Errs = result.Out - targetsOf(queries);
    result.MAE = mae(result.Errs);
    result.RMSE = rmse(result.Errs);
    return result;
}

}  // namespace brevak::learners
