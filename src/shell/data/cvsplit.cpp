#include "shell/data/cvsplit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "platform/numeric/refusal.h"
#include "shell/data/samples.h"

namespace brevak {
namespace {

using Parts = std::vector<arma::uvec>;

/// Unlike a subview, this is sound for an empty `order` too.
arma::uvec slice(const arma::uvec& order, arma::uword from, arma::uword to) {
    return std::vector(order.begin() + from, order.begin() + to);
}

Parts sequentialFolds(const arma::uvec& order, arma::uword folds) {
    const double size = static_cast<double>(order.n_elem) / static_cast<double>(folds);
    const auto boundary = [&](arma::uword fold) {
        return static_cast<arma::uword>(std::round(static_cast<double>(fold) * size));
    };
    Parts parts;
    for (arma::uword fold = 0; fold < folds; ++fold) {
        parts.push_back(slice(order, boundary(fold), boundary(fold + 1)));
    }
    return parts;
}

Parts interleavedFolds(const arma::uvec& order, arma::uword folds) {
    Parts parts;
    for (arma::uword fold = 0; fold < folds; ++fold) {
        arma::uvec& part = parts.emplace_back((order.n_elem + folds - 1 - fold) / folds);
        for (arma::uword i = 0; i < part.n_elem; ++i) part[i] = order(fold + i * folds);
    }
    return parts;
}

Parts interleavedHoldOut(arma::uword rows, arma::uword held) {
    arma::uvec isHeld(rows, arma::fill::zeros);
    // The step is rounded before it is multiplied, so 11 of 15 rows end with the 14th, not the 15th.
    const double step = static_cast<double>(rows) / static_cast<double>(held);
    for (arma::uword i = 1; i <= held; ++i)
        isHeld(static_cast<arma::uword>(static_cast<double>(i) * step) - 1) = 1;
    return {arma::find(isHeld), arma::find(isHeld == 0)};
}

arma::uvec inOrder(arma::uword rows) {
    arma::uvec order(rows, arma::fill::none);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

}  // namespace

Parts cvsplitRows(arma::uword rows, double nfold, SplitMode mode, Random& random) {
    const bool holdOut = nfold >= 0 && nfold <= 1;
    if (!holdOut && !(nfold >= 2 && nfold <= std::numeric_limits<int>::max() && isint(nfold))) {
        throw Refusal("A split needs a share from 0 to 1, or a whole number of folds.");
    }
    const arma::uvec order = mode == SplitMode::Random ? random.randperm(rows) : inOrder(rows);
    if (!holdOut) {
        const auto folds = static_cast<arma::uword>(nfold);
        return mode == SplitMode::Sequential ? sequentialFolds(order, folds) : interleavedFolds(order, folds);
    }
    const auto held = static_cast<arma::uword>(std::round(nfold * static_cast<double>(rows)));
    if (mode == SplitMode::Interleave) return interleavedHoldOut(rows, held);
    return {slice(order, 0, held), slice(order, held, rows)};
}

std::vector<arma::mat> cvsplit(const arma::mat& data, double nfold, SplitMode mode, Random& random) {
    const Parts rowsOfParts = cvsplitRows(data.n_rows, nfold, mode, random);
    std::vector<arma::mat> parts;
    parts.reserve(rowsOfParts.size());
    for (const arma::uvec& rows : rowsOfParts) parts.push_back(rowsOf(data, rows));
    return parts;
}

}  // namespace brevak
