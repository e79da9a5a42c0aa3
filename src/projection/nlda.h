#pragma once

#include <armadillo>
#include <optional>

#include "platform/numeric/progress.h"
#include "platform/numeric/refusal.h"

namespace brevak::projection {

/// A variable is constant within every class or a combination of others, or there are too few samples.
struct SingularScatter : Refusal {
    using Refusal::Refusal;
};

struct Discriminants {
    arma::rowvec discrim_val;  ///< per vector, the scatter between the classes over that within them
    arma::mat discrim_vec;     ///< one unit column per value, its largest entry positive
};

/// Finds the first `discrim_vec_n` discriminant vectors, by default as many as there are variables: each is
/// the direction that best separates the classes among those orthogonal to the vectors before it. Each
/// distinct value in the last column of `sample` is a class.
///
/// Refuses fewer than two classes (which is also reported on the console), variables that are not finite,
/// and a singular scatter within the classes.
Discriminants nlda(const arma::mat& sample, std::optional<arma::uword> discrim_vec_n = std::nullopt,
                   Progress& progress = Progress::none());

}  // namespace brevak::projection
