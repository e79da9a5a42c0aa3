#pragma once

#include <armadillo>
#include <span>
#include <string_view>

namespace brevak {

enum class Normalisation { Linear, Log2, Log10 };

/// What the user is to be told about a normalisation.
struct NormalisationNotices {
    bool zerosReplaced = false;  ///< zerosReplacedText is due, as a warning
    bool zeroRange = false;      ///< zeroRangeText is due, as a message that is waited for
};

struct NormalisedData : NormalisationNotices {
    arma::mat data;
};

inline constexpr std::string_view zerosReplacedText = "Value of zero is found and replaced with 1.0000e-010";
inline constexpr std::string_view zeroRangeText =
    "Data cannot be normalised. A variable with 0 range detected. This may cause problem with some of the "
    "Brevak modules.";

/// Linear: scales each column to 0..1, skipping NaN, and leaves a constant column as it is.
/// Log2 and Log10: the logarithm of every value, with 1e-10 for 0, unless all columns are constant; only a
/// constant first column counts as zero range. Refuses a negative value.
NormalisedData normdata(arma::mat data, Normalisation option = Normalisation::Linear);

/// Normalises the first `columns` columns of several matrices in place, as if their rows were one matrix.
NormalisationNotices normaliseTogether(std::span<arma::mat> parts, arma::uword columns, Normalisation option);

}  // namespace brevak
