#pragma once

#include <armadillo>

// A one-of-k matrix has a row per sample, with 1 in the column of its class. Classes count from 1.

namespace brevak {

/// Labels that span more classes than this are measurements, not classes; tables over them would not fit in
/// memory.
constexpr arma::uword mostClasses = 10'000;

/// The largest label minus the smallest plus one. Throws unless there are labels, all whole and finite, that
/// span at most `mostClasses`.
arma::uword classCount(const arma::vec& labels);

/// Throws unless `onetom(labels, classCount(labels))` would code the labels: there are some, and every one is
/// a whole number from 1 to `mostClasses`.
void requireClassLabels(const arma::vec& labels);

/// Codes labels in `numc` columns, or more if a label asks for more. Throws unless every label is a whole
/// number from 1 to `mostClasses`.
arma::mat onetom(const arma::vec& labels, arma::uword numc);

/// The same, with column k standing for the label `classconv[k]`; any other label gives a row of zeros.
arma::mat onetom(const arma::vec& labels, arma::uword numc, const arma::vec& classconv);

/// Replaces the last `numc` columns, which are one-of-k, by one column of class numbers (0 for a row of
/// zeros). Throws when a row names several classes.
arma::mat mtoone(const arma::mat& data, arma::uword numc);

}  // namespace brevak
