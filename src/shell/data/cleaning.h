#pragma once

#include <armadillo>

// What is done to a matrix between reading it and listing it.

namespace brevak {

/// The columns, from 0, whose values are all equal, NaN aside. A single sample has none: it shows no range.
arma::uvec zeroRangeColumns(const arma::mat& data);

/// What stands for a missing value: -9999 in text files, NaN in MAT-files.
enum class MissingMarker { Minus9999, NaN };

struct TreatedData {
    arma::mat data;
    arma::vec removed;       ///< the numbers, from 1, that the removed samples had
    arma::uword filled = 0;  ///< how many samples got an estimate
};

/// Fills each sample that lacks one value from its five nearest complete samples, and removes those that
/// lack more. Refuses the data when a sample is to be filled and none is complete.
TreatedData treatMissingValues(arma::mat data, MissingMarker marker);

/// The sample `vPatient` with its one missing value (-9999 or NaN) replaced by the mean over the `nUnit`
/// rows of `mPopulation` that are nearest in the other columns; the earlier row wins a tie. With no or
/// several missing values, says so on the console and gives the sample unchanged.
arma::rowvec fmissingvar1(arma::rowvec vPatient, const arma::mat& mPopulation, arma::uword nUnit);

}  // namespace brevak
