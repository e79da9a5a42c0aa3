#include "shell/data/readers.h"

#include <algorithm>
#include <fmt/format.h>
#include <iostream>

#include "platform/files/mat_file.h"
#include "platform/files/whole_file.h"
#include "platform/text/numbers.h"

namespace brevak {
namespace {

namespace fs = std::filesystem;

/// One long line among many short ones could ask for a table far beyond the size of its file.
constexpr std::size_t mostPlacesPerByte = 100;

/// `row` counts from 0.
[[noreturn]] void refuse(const fs::path& path, std::size_t row, std::string_view reason) {
    throw std::runtime_error(
        fmt::format("{}: Error while reading file at line {}. {}", path.string(), row + 1, reason));
}

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return text.starts_with(mark) ? text.substr(mark.size()) : text;
}

/// Removes from `text` and gives what lies before the first `separator`, which is dropped.
std::string_view takeUpTo(std::string_view& text, char separator) {
    const std::string_view front = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(front.size() + 1, text.size()));
    return front;
}

std::string_view takeLine(std::string_view& text) {
    std::string_view line = takeUpTo(text, '\n');
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void skipWhiteSpace(std::string_view& text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
}

/// Moves the numbers that `line` starts with into `numbers`.
void takeNumbers(std::string_view& line, std::vector<double>& numbers) {
    numbers.clear();
    for (skipWhiteSpace(line); !line.empty(); skipWhiteSpace(line)) {
        const std::optional<double> number = takeNumber(line);
        if (!number) return;
        numbers.push_back(*number);
    }
}

/// Counts the lines before the first empty one, and checks that no more samples follow it.
std::size_t countSamples(const fs::path& path, std::string_view text) {
    std::size_t samples = 0;
    while (!takeLine(text).empty()) ++samples;
    if (samples == 0) refuse(path, 0, "The line is empty.");

    skipWhiteSpace(text);
    if (takeNumber(text) && (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front())))) {
        refuse(path, samples, "The line is empty, but more numbers follow.");
    }
    return samples;
}

bool holdsDigit(std::string_view text) {
    return text.find_first_of("0123456789") != std::string_view::npos;
}

arma::SizeMat csvSize(const fs::path& path, std::string_view text) {
    const std::size_t mostPlaces = mostPlacesPerByte * text.size();
    std::size_t rows = 0;
    std::size_t columns = 0;
    do {
        const std::size_t commas = std::ranges::count(takeLine(text), ',');
        if (commas == 0) refuse(path, rows, "The line holds no comma.");
        columns = std::max(columns, commas + 1);
        if ((rows + 1) * columns > mostPlaces) refuse(path, rows, "The lines differ too much in length.");
        ++rows;
    } while (!text.empty());
    return arma::size(rows, columns);
}

}  // namespace

arma::mat loadascii(const fs::path& path) {
    const std::string bytes = readWholeFile(path);
    std::string_view text = withoutByteOrderMark(bytes);
    const std::size_t samples = countSamples(path, text);

    arma::mat data;
    std::vector<double> numbers;
    for (std::size_t row = 0; row < samples; ++row) {
        std::string_view line = takeLine(text);
        takeNumbers(line, numbers);
        if (!line.empty() && (row + 1 < samples || holdsDigit(line))) {
            refuse(path, row, "The line holds text that is not a number.");
        }
        if (numbers.empty()) refuse(path, row, "The line holds no number.");
        if (row == 0) {
            // Every number takes a byte, so a file too small for full rows fails before it outgrows these.
            data.set_size(std::min(samples, bytes.size() / numbers.size()), numbers.size());
        }
        if (numbers.size() != data.n_cols) {
            refuse(path, row, fmt::format("Expected {} numbers but found {}.", data.n_cols, numbers.size()));
        }
        for (arma::uword column = 0; column < data.n_cols; ++column) data(row, column) = numbers[column];
    }
    std::cout << "Finished data loading at line: " << samples << std::endl;
    return data;
}

arma::mat loadcsv(const fs::path& path) {
    const std::string bytes = readWholeFile(path);
    std::string_view text = withoutByteOrderMark(bytes);

    arma::mat data(csvSize(path, text), arma::fill::none);
    for (arma::uword row = 0; row < data.n_rows; ++row) {
        std::string_view line = takeLine(text);
        for (arma::uword column = 0; column < data.n_cols; ++column) {
            data(row, column) = str2double(takeUpTo(line, ','));
        }
    }
    if (std::all_of(data.begin(), data.end(), [](double value) { return std::isnan(value); })) data.reset();
    return data;
}

arma::mat loadmat(const fs::path& path) {
    Value value = readFirstMatVariable(path).value;
    arma::mat* matrix = std::get_if<arma::mat>(&value);
    if (auto* logical = std::get_if<Logical>(&value)) matrix = &logical->values;
    if (!matrix) throw std::runtime_error(path.string() + ": The first variable is not a numeric matrix.");
    // An empty matrix may claim any number of rows or of columns.
    return matrix->is_empty() ? arma::mat() : std::move(*matrix);
}

}  // namespace brevak
