#include "shell/data/number_list.h"

#include <algorithm>
#include <sstream>

#include "platform/text/numbers.h"
#include "shell/data/samples.h"

namespace brevak {
namespace {

/// Reads the optionally signed digits that `text` starts with, and removes them from it.
std::optional<double> takeWholeNumber(std::string_view& text) {
    const std::size_t signs = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
    std::string_view digits = text.substr(0, text.find_first_not_of("0123456789", signs));
    text.remove_prefix(digits.size());
    return takeNumber(digits);
}

}  // namespace

NumberList::NumberList(std::string_view typed) {
    std::istringstream pieces{std::string(typed)};
    for (std::string piece; pieces >> piece;) addPiece(piece);
}

NumberList::NumberList(const arma::mat& values) {
    for (const double value : values) ranges_.push_back({value, value});
}

void NumberList::addPiece(std::string_view piece) {
    std::vector<double> numbers;
    while (const std::optional<double> number = takeWholeNumber(piece)) {
        numbers.push_back(*number);
        if (!piece.starts_with('-')) break;
        piece.remove_prefix(1);
    }
    if (numbers.size() != 2) {
        for (const double number : numbers) ranges_.push_back({number, number});
    } else if (numbers[0] <= numbers[1]) {
        ranges_.push_back({numbers[0], numbers[1]});
    }
}

double NumberList::length() const {
    double count = 0;
    for (const auto& [first, last] : ranges_) count += first < last ? last - first + 1 : 1;
    return count;
}

bool NumberList::within(arma::uword highest) const {
    return std::ranges::all_of(ranges_, [&](const Range& range) {
        return isint(range.first) && range.first >= 1 && range.last <= static_cast<double>(highest);
    });
}

arma::uvec NumberList::indices() const {
    std::vector<arma::uword> indices;
    for (const auto& [first, last] : ranges_) {
        for (double number = first; number <= last; ++number)
            indices.push_back(static_cast<arma::uword>(number) - 1);
    }
    return indices;
}

}  // namespace brevak
