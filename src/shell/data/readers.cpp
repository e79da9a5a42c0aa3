#include "shell/data/readers.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <iostream>

#include "platform/files/file_stamp.h"
#include "platform/files/mat_file.h"
#include "platform/files/whole_file.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"

namespace brevak {
namespace {

namespace fs = std::filesystem;

/// One long line among many short ones could ask for a table far beyond the size of its file.
constexpr std::size_t mostPlacesPerByte = 100;

/// The lines of a text file without their line ends, one at a time: reading a large file twice like this is
/// quicker than finding the memory for it. The progress window's bar goes over both readings. Its size is
/// what the first reading found, as the system gives some files, such as those under /proc, the size 0.
class Lines {
public:
    Lines(const fs::path& path, Progress& progress)
        : path_(path), stamp_(path), file_(openToRead(path)), bar_(progress, "Loading the file...") {}

    /// Bytes so far, in the first reading; of the whole file, in the second.
    std::size_t bytes() const { return std::max(read_, bytes_); }
    bool atEnd() { return file_.peek() == std::ifstream::traits_type::eof(); }

    /// Valid until the next call; empty past the end.
    std::string_view next() {
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        ++number_;
        if (!std::getline(file_, line_)) line_.clear();
        if (file_.bad()) refuse("The file cannot be read.");
        std::string_view line = line_;
        if (number_ == 1 && line.starts_with(byteOrderMark)) line.remove_prefix(byteOrderMark.size());
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!file_.eof()) ++read_;  // the line end
        read_ += line_.size();
        const double size = static_cast<double>(std::max<std::uint64_t>(stamp_.size(), 1));
        bar_.update(std::min(static_cast<double>(bytes_ + read_), 2 * size), 2 * size);
        return line;
    }

    void rewind() {
        requireUnchanged();
        file_.clear();
        file_.seekg(0);
        number_ = 0;
        bytes_ = std::exchange(read_, 0);
    }

    /// Throws the reading error for the line last given, or that the file changed while it was read.
    [[noreturn]] void refuse(std::string_view reason) const {
        requireUnchanged();
        throw Refusal(
            fmt::format("{}: Error while reading file at line {}. {}", path_.string(), number_, reason));
    }

    /// Refuses a file that another program changed since the reading began.
    void requireUnchanged() const {
        if (FileStamp(path_) != stamp_) refuseChanged(path_);
    }

private:
    fs::path path_;
    FileStamp stamp_;
    std::ifstream file_;
    std::size_t bytes_ = 0;  ///< of the first reading, once it is over
    std::string line_;
    std::size_t number_ = 0;
    std::size_t read_ = 0;  ///< bytes of this reading so far
    Waitbar bar_;
};

std::string_view takeField(std::string_view& line) {
    const std::string_view field = line.substr(0, line.find(','));
    line.remove_prefix(std::min(field.size() + 1, line.size()));
    return field;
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
std::size_t countSamples(Lines& lines) {
    std::size_t samples = 0;
    while (!lines.next().empty()) ++samples;
    if (samples == 0) lines.refuse("The line is empty.");

    std::string_view rest;
    while (rest.empty() && !lines.atEnd()) skipWhiteSpace(rest = lines.next());
    // A word such as "Information" only begins like a number.
    if (takeNumber(rest) && (rest.empty() || !std::isalpha(static_cast<unsigned char>(rest.front())))) {
        lines.refuse("Numbers follow an empty line.");
    }
    lines.rewind();
    return samples;
}

bool holdsDigit(std::string_view text) {
    return text.find_first_of("0123456789") != std::string_view::npos;
}

arma::SizeMat csvSize(Lines& lines) {
    std::size_t rows = 0;
    std::size_t columns = 0;
    do {
        const std::size_t commas = std::ranges::count(lines.next(), ',');
        if (commas == 0) lines.refuse("The line holds no comma.");
        columns = std::max(columns, commas + 1);
        ++rows;
        if (rows * columns > mostPlacesPerByte * lines.bytes())
            lines.refuse("The lines differ too much in length.");
    } while (!lines.atEnd());
    lines.rewind();
    return arma::size(rows, columns);
}

}  // namespace

arma::mat loadascii(const fs::path& path) {
    return loadascii(path, Progress::none());
}

arma::mat loadascii(const fs::path& path, Progress& progress) {
    Lines lines(path, progress);
    const std::size_t samples = countSamples(lines);

    arma::mat data;
    std::vector<double> numbers;
    for (std::size_t row = 0; row < samples; ++row) {
        std::string_view line = lines.next();
        takeNumbers(line, numbers);
        if (!line.empty() && (row + 1 < samples || holdsDigit(line))) {
            lines.refuse("The line holds text that is not a number.");
        }
        if (numbers.empty()) lines.refuse("The line holds no number.");
        if (row == 0) {
            // Every number takes a byte, so a file too small for full rows fails before it outgrows these.
            data.set_size(std::min(samples, lines.bytes() / numbers.size()), numbers.size());
        }
        if (numbers.size() != data.n_cols) {
            lines.refuse(fmt::format("Expected {} numbers but found {}.", data.n_cols, numbers.size()));
        }
        if (row == data.n_rows) lines.refuse("The file changed while it was read.");  // grew since
        for (arma::uword column = 0; column < data.n_cols; ++column) data(row, column) = numbers[column];
    }
    lines.requireUnchanged();
    std::cout << "Finished data loading at line: " << samples << std::endl;
    return data;
}

arma::mat loadcsv(const fs::path& path) {
    return loadcsv(path, Progress::none());
}

arma::mat loadcsv(const fs::path& path, Progress& progress) {
    Lines lines(path, progress);
    arma::mat data(csvSize(lines), arma::fill::none);
    for (arma::uword row = 0; row < data.n_rows; ++row) {
        std::string_view line = lines.next();
        for (arma::uword column = 0; column < data.n_cols; ++column)
            data(row, column) = str2double(takeField(line));
    }
    lines.requireUnchanged();
    if (std::all_of(data.begin(), data.end(), [](double value) { return std::isnan(value); })) data.reset();
    return data;
}

arma::mat loadmat(const fs::path& path) {
    return loadmat(path, Progress::none());
}

arma::mat loadmat(const fs::path& path, Progress& progress) {
    std::optional<Value> value = readMatVariable(path, {}, Wanted::NumericMatrix, progress);
    if (!value) throw Refusal(path.string() + ": The MAT-file holds no variable.");
    arma::mat* matrix = std::get_if<arma::mat>(&*value);
    if (auto* logical = std::get_if<Logical>(&*value)) matrix = &logical->values;
    // An empty matrix may claim any number of rows or of columns.
    return matrix->is_empty() ? arma::mat() : std::move(*matrix);
}

}  // namespace brevak
