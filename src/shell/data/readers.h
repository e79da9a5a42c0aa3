#pragma once

#include <armadillo>
#include <filesystem>

#include "platform/numeric/progress.h"

// The three kinds of data file. Missing-value markers come back as ordinary values. A file that cannot be
// read throws a std::runtime_error that names it and, for text, the line.

namespace brevak {

/// Numbers separated by white space, one sample per line and equally many on each, up to the first empty
/// line. A closing remark is ignored; anything that would shift or pad the rows is refused.
arma::mat loadascii(const std::filesystem::path& path);
/// The same, showing the progress window of `progress` over the bytes of the file.
arma::mat loadascii(const std::filesystem::path& path, Progress& progress);

/// Comma-separated fields, one sample per line, at least one comma on each. A field that is not a number, or
/// that a short line lacks, is NaN. Gives the empty matrix when no field at all is a number.
arma::mat loadcsv(const std::filesystem::path& path);
arma::mat loadcsv(const std::filesystem::path& path, Progress& progress);

/// The first variable of a MAT-file, which must be a numeric or logical matrix.
arma::mat loadmat(const std::filesystem::path& path);
/// The same, pulsing `progress` while a large matrix is read. Any other first variable is refused from its
/// header, and the variables after it are not read.
arma::mat loadmat(const std::filesystem::path& path, Progress& progress);

}  // namespace brevak
