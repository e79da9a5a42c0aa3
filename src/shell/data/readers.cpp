#include "shell/data/readers.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <iostream>
#include <memory>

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

/// Bytes. No program writes a longer number, not even a double in full in fixed notation (about 1,100
/// characters): a longer word or field is not one, and is never held whole.
constexpr std::size_t longestNumber = 4096;

/// Bytes read from the file at a time.
constexpr std::size_t pieceSize = std::size_t{1} << 18U;

/// White space within a line.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

/// As std::count, but as fast as the system's search where `c` is rare.
std::size_t countOf(std::string_view text, char c) {
    std::size_t count = 0;
    for (std::size_t at = text.find(c); at != std::string_view::npos; at = text.find(c, at + 1)) ++count;
    return count;
}

bool holdsDigit(std::string_view text) {
    return text.find_first_of("0123456789") != std::string_view::npos;
}

/// A text file read forwards in pieces, so that what a reader holds of it is bounded whatever its lines
/// hold: a line without an end, as a binary file can be, costs no more memory than a short one. The readers
/// go through it twice, first to size their matrix, which for a large file is quicker than finding the
/// memory for its numbers twice over. Each piece moves the progress window's bar, which goes over both
/// readings, and pulses, so that closing that window stops the reading within any line.
class TextFile {
public:
    TextFile(const fs::path& path, Progress& progress)
        : path_(path),
          stamp_(path),
          file_(path),
          buffer_(std::make_unique_for_overwrite<char[]>(pieceSize)),
          steps_(fileSteps(progress, stamp_.size(), 2)) {
        skipByteOrderMark();
    }

    /// The bytes taken so far in the first reading, and as far as it came in the second: what the file
    /// holds, not the size that the system gives, which is 0 for some files such as those under /proc.
    std::uint64_t bytes() const { return std::max(offset(), extent_); }

    bool atEnd() { return !fill(1); }
    /// At the line feed that ends the line, or at the end of the file.
    bool atLineEnd() { return !fill(1) || *at_ == '\n'; }
    /// At a line that holds nothing, or a carriage return alone.
    bool atEmptyLine() {
        fill(2);
        const std::string_view next(at_, end_ - at_);
        return next.empty() || next.starts_with('\n') || next == "\r" || next.starts_with("\r\n");
    }
    /// The byte that comes next, or EOF at the end of the file.
    int peek() { return fill(1) ? static_cast<unsigned char>(*at_) : EOF; }

    void skipBlanks() { skip(isBlank); }
    /// Passes over white space, line ends too.
    void skipWhiteSpace() {
        for (skipBlanks(); peek() == '\n'; skipBlanks()) nextLine();
    }

    /// Takes the number that the text begins with here into `number`; false when it begins with none, or with
    /// one of more than the longest number's bytes.
    bool takeNumber(double& number) {
        // One that reaches the end of the bytes ready may go on beyond them, and is too long either way.
        fill(longestNumber + 1);
        std::string_view text(at_, end_ - at_);
        const std::optional<double> taken = brevak::takeNumber(text);
        if (!taken || static_cast<std::size_t>(text.data() - at_) > longestNumber) return false;
        number = *taken;
        at_ = text.data();
        return true;
    }
    bool takeNumber() {
        double ignored = 0;
        return takeNumber(ignored);
    }

    /// Takes the text up to the next comma, with the comma, or up to the line end: none when it holds more
    /// than `most` bytes, which are then passed over unread. The text is valid until the next call.
    std::optional<std::string_view> takeField(std::size_t most) {
        const auto endsField = [](char c) { return c == ',' || c == '\n'; };
        fill(most + 1);
        const char* const stop = std::find_if(at_, std::min<const char*>(end_, at_ + most + 1), endsField);
        std::optional<std::string_view> field(std::in_place, at_, stop - at_);
        if (field->size() > most) {
            field.reset();
            skip([&](char c) { return !endsField(c); });
        } else {
            at_ = stop;
        }
        if (at_ != end_ && *at_ == ',') ++at_;
        return field;
    }

    /// Hands `visit` the rest of the line, piece by piece, and stops at its line feed.
    void overLine(const auto& visit) {
        while (fill(1)) {
            const auto* feed = static_cast<const char*>(std::memchr(at_, '\n', end_ - at_));
            const char* stop = feed ? feed : end_;
            visit(std::string_view(at_, stop - at_));
            at_ = stop;
            if (feed) return;
        }
    }

    /// Passes over the line feed that ends the line.
    void nextLine() {
        if (fill(1) && *at_ == '\n') ++at_;
        ++line_;
    }

    void skipLine() {
        overLine([](std::string_view) {});
        nextLine();
    }

    void rewind() {
        requireUnchanged();
        extent_ = bytes();
        at_ = end_ = buffer_.get();
        readTo_ = 0;
        ended_ = false;
        line_ = 1;
        skipByteOrderMark();
    }

    /// Throws the reading error for the line being read, or that the file changed while it was read.
    [[noreturn]] void refuse(std::string_view reason) const {
        requireUnchanged();
        throw Refusal(
            fmt::format("{}: Error while reading file at line {}. {}", path_.string(), line_, reason));
    }

    /// Refuses a file that another program changed since the reading began.
    void requireUnchanged() const {
        if (FileStamp(path_) != stamp_) refuseChanged(path_);
    }

private:
    std::uint64_t offset() const { return readTo_ - static_cast<std::uint64_t>(end_ - at_); }

    /// Makes at least `wanted` bytes ready, or all that are left; gives whether any are.
    bool fill(std::size_t wanted) { return static_cast<std::size_t>(end_ - at_) >= wanted || refill(wanted); }

    bool refill(std::size_t wanted) {
        end_ = std::copy(at_, static_cast<const char*>(end_), buffer_.get());
        at_ = buffer_.get();
        while (!ended_ && static_cast<std::size_t>(end_ - at_) < wanted) {
            const std::size_t room = pieceSize - static_cast<std::size_t>(end_ - at_);
            std::size_t read = 0;
            try {
                read = file_.read(readTo_, end_, room);
            } catch (const std::system_error& error) {
                refuse(fmt::format("The file cannot be read: {}.", error.code().message()));
            }
            ended_ = read < room;
            end_ += read;
            readTo_ += read;
            steps_.advance(static_cast<double>(read));
        }
        return end_ != at_;
    }

    void skip(const auto& passedOver) {
        while (fill(1)) {
            while (at_ != end_ && passedOver(*at_)) ++at_;
            if (at_ != end_) return;
        }
    }

    void skipByteOrderMark() {
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        fill(byteOrderMark.size());
        if (std::string_view(at_, end_ - at_).starts_with(byteOrderMark)) at_ += byteOrderMark.size();
    }

    fs::path path_;
    FileStamp stamp_;
    FileToRead file_;
    std::unique_ptr<char[]> buffer_;  ///< of pieceSize bytes
    const char* at_ = buffer_.get();  ///< the next byte to be taken
    char* end_ = buffer_.get();       ///< of the bytes read into the buffer
    std::uint64_t readTo_ = 0;        ///< the offset in the file of end_
    bool ended_ = false;              ///< nothing follows end_
    std::size_t line_ = 1;            ///< the number of the line being read
    std::uint64_t extent_ = 0;        ///< the bytes of the first reading, once it is over
    Steps steps_;
};

struct TextShape {
    std::size_t samples = 0;
    std::size_t columns = 0;
};

/// Passes over the rest of a line in the first reading, which leaves its numbers to the second. A zero byte,
/// which no text holds, refuses it at once: binary content given the name of a text file.
void passOverRest(TextFile& file) {
    file.overLine([&](std::string_view rest) {
        if (rest.find('\0') != std::string_view::npos)
            file.refuse("The line holds text that is not a number.");
    });
    file.nextLine();
}

/// Counts the lines before the first empty one and the numbers of the first, and checks that each begins
/// with a number and that no more samples follow the empty line. Of the other lines only the first number
/// is read.
TextShape textShape(TextFile& file) {
    TextShape shape;
    for (; !file.atEmptyLine(); passOverRest(file), ++shape.samples) {
        file.skipBlanks();
        if (!file.takeNumber()) file.refuse("The line holds no number.");
        if (shape.samples > 0) continue;
        for (shape.columns = 1; (file.skipBlanks(), file.takeNumber()); ++shape.columns) {
        }
    }
    if (shape.samples == 0) file.refuse("The line is empty.");

    file.skipWhiteSpace();
    // A word such as "Information" only begins like a number.
    if (file.takeNumber() && !std::isalpha(file.peek())) file.refuse("Numbers follow an empty line.");
    file.rewind();
    return shape;
}

/// Reads the numbers of one line into `row` of `data`, and refuses any other count of them. Only the last
/// sample may close with a remark, one without digits.
void readSample(TextFile& file, arma::mat& data, arma::uword row, bool last) {
    arma::uword found = 0;
    double number = 0;
    for (file.skipBlanks(); file.takeNumber(number); file.skipBlanks()) {
        if (found < data.n_cols) data.at(row, found) = number;
        ++found;
    }
    if (!file.atLineEnd()) {
        if (!last) file.refuse("The line holds text that is not a number.");
        file.overLine([&](std::string_view remark) {
            if (holdsDigit(remark)) file.refuse("The line holds text that is not a number.");
        });
    }
    if (found != data.n_cols) {
        file.refuse(fmt::format("Expected {} numbers but found {}.", data.n_cols, found));
    }
    file.nextLine();
}

arma::SizeMat csvSize(TextFile& file) {
    std::size_t rows = 0;
    std::size_t columns = 0;
    do {
        std::size_t commas = 0;
        file.overLine([&](std::string_view piece) { commas += countOf(piece, ','); });
        if (commas == 0) file.refuse("The line holds no comma.");
        columns = std::max(columns, commas + 1);
        ++rows;
        if (rows * columns > mostPlacesPerByte * file.bytes()) {
            file.refuse("The lines differ too much in length.");
        }
        file.nextLine();
    } while (!file.atEnd());
    file.rewind();
    return arma::size(rows, columns);
}

}  // namespace

arma::mat loadascii(const fs::path& path) {
    return loadascii(path, Progress::none());
}

arma::mat loadascii(const fs::path& path, Progress& progress) {
    TextFile file(path, progress);
    const TextShape shape = textShape(file);
    // Every number takes a byte, so a file too small for full rows fails before it outgrows this.
    arma::mat data(std::min(shape.samples, file.bytes() / shape.columns), shape.columns, arma::fill::none);
    for (std::size_t row = 0; row < shape.samples; ++row) {
        if (row == data.n_rows) file.refuse("The file changed while it was read.");  // grew since
        readSample(file, data, row, row + 1 == shape.samples);
    }
    file.requireUnchanged();
    std::cout << "Finished data loading at line: " << shape.samples << std::endl;
    return data;
}

arma::mat loadcsv(const fs::path& path) {
    return loadcsv(path, Progress::none());
}

arma::mat loadcsv(const fs::path& path, Progress& progress) {
    TextFile file(path, progress);
    arma::mat data(csvSize(file), arma::fill::none);
    for (arma::uword row = 0; row < data.n_rows; ++row) {
        for (arma::uword column = 0; column < data.n_cols; ++column) {
            const std::optional<std::string_view> field = file.takeField(longestNumber);
            data.at(row, column) = field ? str2double(*field) : arma::datum::nan;
        }
        file.skipLine();
    }
    file.requireUnchanged();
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
