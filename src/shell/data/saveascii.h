#pragma once

#include <armadillo>
#include <filesystem>

namespace brevak {

/// Writes one line per row, each value as "%e" followed by a blank; a matrix without columns is one empty
/// line. Throws a WriteError, with any older file untouched, when the file cannot be written.
void saveascii(const std::filesystem::path& filename, const arma::mat& data);

}  // namespace brevak
