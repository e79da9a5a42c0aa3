#pragma once

#include <armadillo>

namespace brevak::features {

/// Which variables score high: those that set a class apart from the rest in either direction, or those whose
/// mean in the class lies above, or below, that of the rest.
enum class TestType { Either = 1, Above, Below };

struct SnrRanking {
    arma::mat dataout;   ///< the ranked variables' columns in rank order, then the labels
    arma::uvec geneout;  ///< variable numbers, from 1, best first, each at most once
    arma::vec snrout;    ///< their scores
};

/// Ranks the variables of `datain`, whose last column holds the labels, by signal-to-noise ratio: the
/// distance between the means of a class and of the rest, over the sum of their standard deviations.
///
/// Up to two classes give the `rankno` best variables for the label 1. K > 2 classes give the union of such
/// lists for the labels 1 to K, in order of first appearance; so asking for all variables always ranks them
/// for the label 1. Equal scores put the higher number first. A label that no sample or every sample has
/// scores NaN, which ranks last. Throws unless `rankno` is from 1 to the number of variables.
SnrRanking snr(const arma::mat& datain, arma::uword rankno, TestType testType = TestType::Either);

}  // namespace brevak::features
