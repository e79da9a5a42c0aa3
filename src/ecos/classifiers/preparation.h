#pragma once

#include <armadillo>

// What both classifiers do with their data.

namespace brevak::ecos {

/// True when the data are not classification data: some label is not a finite whole number.
bool classcheck(const arma::mat& data);

/// Throws unless `data` have rows, and `inputs` columns before their label (any number, at least one, for 0).
void requireColumns(const arma::mat& data, arma::uword inputs = 0);

/// (x - mini) * weight / (maxi - mini), column by column; 0 for a column whose range is empty.
arma::mat scaledInputs(const arma::mat& inputs, const arma::rowvec& mini, const arma::rowvec& maxi,
                       const arma::rowvec& weights);

/// The labels of `data` as class numbers, the label `minOutput` being class 1.
arma::vec classNumbers(const arma::mat& data, double minOutput);

/// A row of sample number, desired class and predicted class wherever the two differ; 0 x 0 when they never
/// do.
arma::mat errorRows(const arma::vec& desired, const arma::vec& predicted);

double percentCorrect(arma::uword samples, arma::uword errors);

}  // namespace brevak::ecos
