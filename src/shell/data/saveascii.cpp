#include "shell/data/saveascii.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "platform/files/whole_file.h"
#include "platform/numeric/progress.h"
#include "platform/text/numbers.h"

namespace brevak {
namespace {

constexpr int decimals = 6;
constexpr std::size_t widestValue = std::string_view("-1.234567e+308 ").size();

/// Writes at most `widestValue` characters, and gives their end.
char* putValue(char* next, double value) {
    if (std::isfinite(value)) {
        next = std::to_chars(next, next + widestValue, value, std::chars_format::scientific, decimals).ptr;
    } else {
        next = std::ranges::copy(num2str(value), next).out;
    }
    *next = ' ';
    return next + 1;
}

void writeRows(std::ostream& file, const arma::mat& data) {
    const arma::uword rows = data.n_cols == 0 ? 1 : data.n_rows;
    std::vector<char> line(data.n_cols * widestValue + 1);
    // A write whose run has been given up writes no further line: the file is then removed unread.
    for (arma::uword row = 0; row < rows && file && !longCallAbandoned(); ++row) {
        char* next = line.data();
        for (arma::uword column = 0; column < data.n_cols; ++column) next = putValue(next, data(row, column));
        *next++ = '\n';
        file.write(line.data(), next - line.data());
    }
}

}  // namespace

void saveascii(const std::filesystem::path& filename, const arma::mat& data, Progress& progress) {
    streamWholeFile(
        filename, [&](std::ostream& file) { writeRows(file, data); }, progress);
}

}  // namespace brevak
