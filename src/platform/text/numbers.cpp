#include "platform/text/numbers.h"

#include <algorithm>
#include <cmath>
#include <fast_float/fast_float.h>
#include <fmt/format.h>
#include <limits>

namespace brevak {
namespace {

constexpr std::string_view blanks = " \t\r\n";
constexpr int mostDigits = 16;

std::string nonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Inf" : "-Inf";
}

std::string_view trimmed(std::string_view text, std::string_view characters) {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

}  // namespace

std::string num2str(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == std::round(value)) return num2str(value + 0.0, mostDigits);  // + 0.0 turns -0 into 0
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
    return num2str(value, std::clamp(magnitude + 5, 5, mostDigits));
}

std::string num2str(double value, int digits) {
    return std::isfinite(value) ? fmt::format("{:.{}g}", value, digits) : nonFiniteText(value);
}

std::string int2str(double value) {
    return num2str(std::round(value));
}

std::string withDecimals(double value, int decimals) {
    return std::isfinite(value) ? fmt::format("{:.{}f}", value, decimals) : nonFiniteText(value);
}

std::vector<std::string> alignedCount(std::size_t count) {
    const std::size_t width = fmt::formatted_size("{}", count);
    std::vector<std::string> texts(count);
    for (std::size_t i = 0; i < count; ++i) texts[i] = fmt::format("{:>{}}", i + 1, width);
    return texts;
}

std::optional<double> takeNumber(std::string_view& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.starts_with('+') && !text.starts_with("+-")) ++first;

    double value = 0;
    const auto [end, error] = fast_float::from_chars(first, last, value);
    // A number beyond the range of a double is still a number: it reads as Inf or 0.
    if (error == std::errc::invalid_argument) return std::nullopt;
    text = {end, last};
    return value;
}

double str2double(std::string_view text) {
    text = trimmed(text, blanks);
    const std::optional<double> value = takeNumber(text);
    return value && text.empty() ? *value : std::numeric_limits<double>::quiet_NaN();
}

std::vector<double> str2num(std::string_view text) {
    constexpr std::string_view separators = " \t\r\n,;";
    text = trimmed(text, blanks);
    if (text.starts_with('[') && text.ends_with(']')) text = text.substr(1, text.size() - 2);

    std::vector<double> values;
    while (!(text = trimmed(text, separators)).empty()) {
        const std::optional<double> value = takeNumber(text);
        if (!value || (!text.empty() && separators.find(text.front()) == std::string_view::npos)) return {};
        values.push_back(*value);
    }
    return values;
}

}  // namespace brevak
