#pragma once

#include <armadillo>

#include "platform/numeric/random.h"

// Small functions over data matrices: one sample per row, the target in the last column.

namespace brevak {

/// All columns but the last, and the last. Both throw when there are no columns.
arma::mat inputsOf(const arma::mat& data);
arma::vec targetsOf(const arma::mat& data);

/// data.rows(rows): the samples `rows`, in their order, a block of columns on each free core. Throws
/// std::logic_error for a row that lies outside the data.
arma::mat rowsOf(const arma::mat& data, const arma::uvec& rows);

/// All columns but the last, read where `data` holds them, without a copy: a matrix's columns lie one after
/// another, so its inputs are its first values. `data` must outlive this and stay as it is. A copy of it is
/// a matrix of its own. Throws when there are no columns.
class InputColumns {
public:
    explicit InputColumns(const arma::mat& data);
    InputColumns(const InputColumns&) = delete;
    InputColumns& operator=(const InputColumns&) = delete;

    const arma::mat& matrix() const { return columns_; }
    // NOLINTNEXTLINE(google-explicit-constructor): it stands wherever inputs are read
    operator const arma::mat&() const { return columns_; }

private:
    arma::mat columns_;
};

/// `inputs` with a last column of zeros, for a learner that wants a target even when it only recalls.
arma::mat withPlaceholderTarget(const arma::mat& inputs);

/// The rows in random order; draws one uniform number per row.
arma::mat shuffle(const arma::mat& data, Random& random);

/// The training rows of a leave-one-out fold.
arma::mat withoutRow(const arma::mat& data, arma::uword row);

enum class SplitType { Percent, NumSamples };

struct SplitParts {
    arma::mat drawn;
    arma::mat rest;
};

/// Draws `amount` percent of the rows (rounded) or `amount` rows (its whole part). Both parts come out in
/// random order. Throws when that is more rows than there are.
SplitParts split(const arma::mat& data, double amount, Random& random, SplitType type = SplitType::Percent);

/// The inputs whose entry of `mask` is 1, then the target. Throws when the mask is too short or selects none.
arma::mat ammend_data(const arma::mat& data, const arma::mat& mask);

/// Whether the value, or every value, is whole. NaN is not; Inf is.
bool isint(double value);
bool isint(const arma::mat& values);

}  // namespace brevak
