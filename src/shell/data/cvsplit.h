#pragma once

#include <armadillo>
#include <vector>

#include "platform/numeric/random.h"

namespace brevak {

enum class SplitMode { Sequential, Random, Interleave };

/// Divides the rows 0 to `rows` - 1 into parts, some of which may be empty. A whole `nfold` of 2 or more
/// gives that many folds; one from 0 to 1 gives two parts, the first with that share of the rows (rounded).
/// Refuses any other. Only SplitMode::Random draws: one uniform number per row.
std::vector<arma::uvec> cvsplitRows(arma::uword rows, double nfold, SplitMode mode, Random& random);

/// The same parts, as rows of `data`.
std::vector<arma::mat> cvsplit(const arma::mat& data, double nfold, SplitMode mode, Random& random);

}  // namespace brevak
