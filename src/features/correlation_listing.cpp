#include "features/correlation_listing.h"

#include <fmt/format.h>

#include "platform/text/numbers.h"

namespace brevak::features {
namespace {

constexpr int matrixDecimals = 2;
constexpr int listingDecimals = 4;
constexpr int probabilityDigits = 6;

}  // namespace

std::string matrixLine(const arma::mat& matrix, arma::uword row) {
    std::string line;
    for (const double value : matrix.row(row))
        line += fmt::format("{:>6}", withDecimals(value, matrixDecimals));
    return line;
}

std::string probabilityLine(const CorrelationCell& cell) {
    return fmt::format("  {:6}   {:>6}", cell.row, num2str(cell.prob, probabilityDigits));
}

std::string CorrelationListing::line(std::size_t index) const {
    const CorrelationCell& cell = cells.at(index);
    const std::string corr = withDecimals(cell.corr, listingDecimals);
    const std::string prob = withDecimals(cell.prob, listingDecimals);
    return ofPairs ? fmt::format(" {:6} {:6}       {}         {}", cell.row, cell.column, corr, prob)
                   : fmt::format("    {:6}       {}       {}", cell.row, corr, prob);
}

arma::mat CorrelationListing::numbers() const {
    arma::mat rows(cells.size(), ofPairs ? 4 : 3);
    for (std::size_t i = 0; i < cells.size(); ++i) rows.row(i) = arma::rowvec(str2num(line(i)));
    return rows;
}

}  // namespace brevak::features
