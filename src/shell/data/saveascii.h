#pragma once

#include <armadillo>
#include <filesystem>

namespace brevak {

/// Writes one line per row, each value as "%e" followed by a blank; a matrix without columns is one empty
/// line. Gives false, with any older file untouched, when the file cannot be written.
bool saveascii(const std::filesystem::path& filename, const arma::mat& data);

/// The same, but throws a std::runtime_error that names the file and the system's reason.
void writeascii(const std::filesystem::path& filename, const arma::mat& data);

}  // namespace brevak
