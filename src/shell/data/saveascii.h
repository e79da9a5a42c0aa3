#pragma once

#include <armadillo>
#include <filesystem>

#include "platform/numeric/progress.h"

namespace brevak {

/// Writes one line per row, each value as "%e" followed by a blank; a matrix without columns is one empty
/// line. Throws a WriteError, with any older file untouched, when the file cannot be written. The lines are
/// written in the long call of the write (whole_file.h), so `data` stays as it is until this returns.
void saveascii(const std::filesystem::path& filename, const arma::mat& data,
               Progress& progress = Progress::none());

}  // namespace brevak
