#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Numbers to and from text, whatever the locale. What is not finite reads and writes as NaN, Inf and -Inf.

namespace brevak {

/// Whole numbers in full, others to about four decimals and at least five digits: 3.1416, 84.6667, 0.096624.
std::string num2str(double value);

/// At most `digits` significant digits, as %g writes them.
std::string num2str(double value, int digits);

/// Rounded to a whole number, halves away from zero.
std::string int2str(double value);

/// Exactly `decimals` places, as %f writes them.
std::string withDecimals(double value, int decimals);

/// The numbers 1 to `count`, each right-aligned to the width of the last.
std::vector<std::string> alignedCount(std::size_t count);

/// Reads the number that `text` starts with, and removes it from `text`.
std::optional<double> takeNumber(std::string_view& text);

/// The one number in `text`, blanks around it allowed; NaN for anything else.
double str2double(std::string_view text);

/// The numbers of a list such as "1 2", "1, 2" or "[1; 2]"; none when `text` holds anything else.
std::vector<double> str2num(std::string_view text);

}  // namespace brevak
