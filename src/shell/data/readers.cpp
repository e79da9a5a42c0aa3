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

/// What may stand around the number of a CSV field, as str2double takes it.
bool isFieldBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

/// What the text begins with where a number is looked for.
enum class Taken { Number, None, TooLong };

/// The refusal of a line that holds a number longer than any program writes.
std::string numberTooLong() {
    return fmt::format("The line holds a number of more than {} characters.", longestNumber);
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

    /// Takes the number that the text begins with here into `number`, unless it begins with none or with one
    /// of more than the longest number's bytes, which are left where they are.
    Taken takeNumber(double& number) {
        // One that reaches the end of the bytes ready may go on beyond them, and is too long either way.
        fill(longestNumber + 1);
        std::string_view text(at_, end_ - at_);
        const std::optional<double> taken = brevak::takeNumber(text);
        if (!taken) return Taken::None;
        if (static_cast<std::size_t>(text.data() - at_) > longestNumber) return Taken::TooLong;
        number = *taken;
        at_ = text.data();
        return Taken::Number;
    }
    Taken takeNumber() {
        double ignored = 0;
        return takeNumber(ignored);
    }

    /// Takes the field up to the next comma, with the comma, or up to the line end, and gives its number: NaN
    /// when it holds anything else, or a number of more than `most` bytes. The blanks around the number are
    /// passed over, however many, and a longer field is passed over unread.
    double takeField(std::size_t most) {
        const auto endsField = [](char c) { return c == ',' || c == '\n'; };
        skip(isFieldBlank);
        fill(most + 1);
        const char* const last = std::min<const char*>(end_, at_ + most + 1);
        const char* stop = std::find_if(at_, last, endsField);
        double number = arma::datum::nan;
        if (stop != last || static_cast<std::size_t>(last - at_) <= most) {  // the whole field is ready
            number = str2double(std::string_view(at_, stop - at_));
            at_ = stop;
        } else {
            // A short number may still be followed by many blanks.
            stop = std::find_if(at_, last, [&](char c) { return endsField(c) || isFieldBlank(c); });
            if (stop != last) {
                number = str2double(std::string_view(at_, stop - at_));
                at_ = stop;
                skip(isFieldBlank);
            }
            if (fill(1) && !endsField(*at_)) {  // more than one number, or a longer one
                number = arma::datum::nan;
                skip([&](char c) { return !endsField(c); });
            }
        }
        if (at_ != end_ && *at_ == ',') ++at_;
        return number;
    }

    /// Hands `visit` the rest of the line, piece by piece, and stops at its line feed, or before a piece for
    /// which `visit` gives false.
    void overLine(const auto& visit) {
        while (fill(1)) {
            const auto* feed = static_cast<const char*>(std::memchr(at_, '\n', end_ - at_));
            const char* stop = feed ? feed : end_;
            const std::string_view piece(at_, stop - at_);
            if constexpr (std::is_same_v<decltype(visit(piece)), bool>) {
                if (!visit(piece)) return;
            } else {
                visit(piece);
            }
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

    /// The number of the line being read, from 1.
    std::size_t line() const { return line_; }

    /// Throws the reading error for the line being read, or for `line`, or that the file changed while it was
    /// read.
    [[noreturn]] void refuse(std::string_view reason) const { refuse(line_, reason); }
    [[noreturn]] void refuse(std::size_t line, std::string_view reason) const {
        requireUnchanged();
        throw Refusal(
            fmt::format("{}: Error while reading file at line {}. {}", path_.string(), line, reason));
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
            std::size_t room = pieceSize - static_cast<std::size_t>(end_ - at_);
            // The reading ends at the size that the file had as it began, so that one that another program
            // appends to faster than it is read still ends; what was appended makes it refused as changed.
            // A file of the system's own shows its size only as it is read, and is read to its end, as long
            // as it keeps the size 0.
            const std::uint64_t size = stamp_.size();
            if (size != 0) {
                room = static_cast<std::size_t>(std::min<std::uint64_t>(room, size - readTo_));
            } else if (FileStamp(file_.descriptor()).size() != 0) {
                refuseChanged(path_);
            }
            std::size_t read = 0;
            try {
                read = room == 0 ? 0 : file_.read(readTo_, end_, room);
            } catch (const std::system_error& error) {
                refuse(fmt::format("The file cannot be read: {}.", error.code().message()));
            }
            ended_ = read < room || (size != 0 && readTo_ + read == size);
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

/// A fault that the first reading meets on a line. The second reading refuses it once it has come there,
/// unless it meets one of its own before: the first faulty line is named, whichever reading finds it.
struct Fault {
    std::size_t line = 0;
    std::string reason;
};

struct TextShape {
    std::size_t samples = 0;  ///< the lines before the first empty one, or before the fault
    std::size_t columns = 0;
    std::optional<Fault> fault;

    /// Whether the last sample is the last of the file, which may close with a remark: not when a faulty
    /// line follows it.
    bool lastCloses() const { return !fault || fault->line > samples + 1; }
};

/// Passes over the rest of a line in the first reading, which leaves its numbers to the second; false at a
/// zero byte, which no text holds: binary content given the name of a text file.
bool passOverRest(TextFile& file) {
    bool text = true;
    file.overLine([&](std::string_view rest) { return text = rest.find('\0') == std::string_view::npos; });
    if (text) file.nextLine();
    return text;
}

/// Counts the lines before the first empty one and the numbers of the first, and checks that each begins
/// with a number and that no more samples follow the empty line. Of the other lines only the first number
/// is read. Stops at the first fault, which the second reading refuses.
TextShape textShape(TextFile& file) {
    TextShape shape;
    for (; !file.atEmptyLine(); ++shape.samples) {
        const std::size_t line = file.line();
        file.skipBlanks();
        if (const Taken taken = file.takeNumber(); taken != Taken::Number) {
            shape.fault = {line, taken == Taken::TooLong ? numberTooLong() : "The line holds no number."};
            break;
        }
        if (shape.samples == 0) {
            for (shape.columns = 1; (file.skipBlanks(), file.takeNumber() == Taken::Number);
                 ++shape.columns) {
            }
        }
        if (!passOverRest(file)) {
            shape.fault = {line, "The line holds text that is not a number."};
            break;
        }
    }
    if (shape.samples == 0) file.refuse(shape.fault ? shape.fault->reason : "The line is empty.");

    if (!shape.fault) {
        file.skipWhiteSpace();
        // A word such as "Information" only begins like a number.
        if (file.takeNumber() != Taken::None && !std::isalpha(file.peek()))
            shape.fault = {file.line(), "Numbers follow an empty line."};
    }
    file.rewind();
    return shape;
}

/// Reads the numbers of one line into `row` of `data`, and refuses any other count of them. Only the last
/// sample may close with a remark, one without digits.
void readSample(TextFile& file, arma::mat& data, arma::uword row, bool last) {
    arma::uword found = 0;
    double number = 0;
    Taken taken = Taken::None;
    for (file.skipBlanks(); (taken = file.takeNumber(number)) == Taken::Number; file.skipBlanks()) {
        if (found < data.n_cols) data.at(row, found) = number;
        ++found;
    }
    if (taken == Taken::TooLong) file.refuse(numberTooLong());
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
        readSample(file, data, row, shape.lastCloses() && row + 1 == shape.samples);
    }
    if (shape.fault) file.refuse(shape.fault->line, shape.fault->reason);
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
        for (arma::uword column = 0; column < data.n_cols; ++column)
            data.at(row, column) = file.takeField(longestNumber);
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
    // An empty matrix may claim any number of rows or of columns.
    if (value->empty()) return arma::mat();
    if (auto* logical = value->as<Logical>()) return std::move(logical->values);
    return value->takeMatrix();
}

}  // namespace brevak
