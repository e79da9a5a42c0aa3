#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <matio.h>
#include <span>
#include <system_error>
#include <unistd.h>

#include "platform/files/mat_check.h"
#include "platform/files/mat_file.h"
#include "platform/files/whole_file.h"
#include "platform/text/unicode.h"

// The writer goes through each value once to size it and once to write it, straight from the value into a
// buffer of the file: what a save costs beyond the value is that buffer, whatever the value holds.

namespace brevak {
namespace {

constexpr std::uint64_t tagSize = 8;
/// The writer hands the system this many bytes at a time.
constexpr std::size_t bufferSize = std::size_t{1} << 20U;

[[noreturn]] void throwSystemError() {
    throw std::system_error(errno != 0 ? errno : EIO, std::generic_category());
}

std::uint64_t padded(std::uint64_t bytes) {
    return (bytes + tagSize - 1) / tagSize * tagSize;
}

/// An element's size must fit the 32 bits of its tag.
std::uint32_t tagged(std::uint64_t bytes) {
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("A variable holds more than a MAT-file can store");
    return static_cast<std::uint32_t>(bytes);
}

/// The bytes of a new file, in the order written, through a buffer.
class Output {
public:
    explicit Output(const std::filesystem::path& path)
        : descriptor_(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)), buffer_(bufferSize) {
        if (descriptor_ < 0) throwSystemError();
    }
    ~Output() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void bytes(const void* data, std::size_t count) {
        const auto* from = static_cast<const char*>(data);
        while (count > 0) {
            if (used_ == buffer_.size()) flush();
            const std::size_t part = std::min(count, buffer_.size() - used_);
            std::memcpy(buffer_.data() + used_, from, part);
            used_ += part;
            from += part;
            count -= part;
        }
    }
    void word(std::uint32_t value) { bytes(&value, sizeof value); }
    void zeros(std::uint64_t count) {
        static constexpr std::array<char, 64> none{};
        for (; count > none.size(); count -= none.size()) bytes(none.data(), none.size());
        bytes(none.data(), count);
    }
    /// The zeros that align what follows `bytes` of content.
    void pad(std::uint64_t bytes) { zeros(padded(bytes) - bytes); }
    void tag(std::uint32_t type, std::uint64_t bytes) {
        word(type);
        word(tagged(bytes));
    }

    /// Writes out the buffer and closes the file, throwing the system's reason if it fails.
    void close() {
        flush();
        const int descriptor = std::exchange(descriptor_, -1);
        errno = 0;
        if (::close(descriptor) != 0) throwSystemError();
    }

private:
    void flush() {
        std::size_t done = 0;
        while (done < used_) {
            errno = 0;
            const ssize_t part = ::write(descriptor_, buffer_.data() + done, used_ - done);
            if (part < 0 && errno == EINTR) continue;
            if (part <= 0) throwSystemError();
            done += static_cast<std::size_t>(part);
        }
        used_ = 0;
    }

    int descriptor_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

std::uint64_t utf16Length(std::string_view text) {
    std::uint64_t units = 0;
    forEachUtf16Unit(text, [&](char16_t) { ++units; });
    return units;
}

/// Whether `list` is a column of several texts of one length, which is stored as a text of several rows.
bool isTextColumn(const List& list) {
    if (list.rows < 2 || list.columns != 1 || list.items.empty()) return false;
    std::uint64_t length = 0;
    for (const Value& item : list.items) {
        const auto* text = item.as<std::string>();
        if (!text || text->empty()) return false;
        const std::uint64_t units = utf16Length(*text);
        if (&item != &list.items.front() && units != length) return false;
        length = units;
    }
    return true;
}

/// The bytes of the element that holds a text's characters, and what its array claims.
struct TextShape {
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
};

TextShape shapeOf(const std::string& text) {
    const std::uint64_t units = utf16Length(text);
    return {units == 0 ? 0U : 1U, units};
}

TextShape shapeOfColumn(const List& list) {
    return {list.items.size(), utf16Length(*list.items.front().as<std::string>())};
}

/// The longest field name and its terminating zero, as wide as makes the names a whole number of tags.
std::uint64_t nameWidth(const Record& record) {
    std::uint64_t width = 0;
    for (const std::string& name : record.names) width = std::max<std::uint64_t>(width, name.size());
    ++width;
    const std::uint64_t fields = record.names.size();
    while (fields * width % tagSize != 0) ++width;
    return width;
}

/// Writes the arrays of values as Level 5 MAT-file elements, uncompressed. A nested array has no name.
class Writer {
public:
    explicit Writer(Output& output) : out_(output) {}

    /// The bytes of the element of `value`, its tag included.
    static std::uint64_t elementSize(const Value& value, std::string_view name = {}) {
        return tagSize + contentSize(value, name);
    }

    void element(const Value& value, std::string_view name = {}) {
        out_.tag(MAT_T_MATRIX, contentSize(value, name));
        value.visit([&](const auto& content) { write(content, name); });
    }

private:
    /// The array flags, the dimensions and the name, which every array begins with.
    static std::uint64_t headerSize(std::string_view name) {
        const std::uint64_t nameBytes =
            name.size() <= 4 && !name.empty() ? tagSize : tagSize + padded(name.size());
        return 2 * tagSize + 2 * tagSize + nameBytes;
    }

    static std::uint64_t contentSize(const Value& value, std::string_view name) {
        return headerSize(name) + value.visit([](const auto& content) { return bodySize(content); });
    }

    static std::uint64_t bodySize(const arma::mat& matrix) { return tagSize + padded(8 * matrix.n_elem); }
    static std::uint64_t bodySize(const Logical& logical) { return tagSize + padded(logical.values.n_elem); }
    static std::uint64_t bodySize(const std::string& text) {
        const TextShape shape = shapeOf(text);
        return tagSize + padded(2 * shape.rows * shape.columns);
    }
    static std::uint64_t bodySize(const List& list) {
        if (isTextColumn(list)) {
            const TextShape shape = shapeOfColumn(list);
            return tagSize + padded(2 * shape.rows * shape.columns);
        }
        std::uint64_t bytes = 0;
        for (const Value& item : list.items) bytes += elementSize(item);
        return bytes;
    }
    static std::uint64_t bodySize(const Record& record) {
        const std::uint64_t fields = record.names.size();
        if (fields == 0) return 2 * tagSize;
        std::uint64_t bytes = tagSize + tagSize + fields * nameWidth(record);
        for (const Value& value : record.values) bytes += elementSize(value);
        return bytes;
    }

    void header(std::uint32_t flags, std::uint64_t rows, std::uint64_t columns, std::string_view name) {
        out_.tag(MAT_T_UINT32, 2 * 4);
        out_.word(flags);
        out_.word(0);
        out_.tag(MAT_T_INT32, 2 * 4);
        for (const std::uint64_t dimension : {rows, columns}) {
            if (dimension > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                throw std::runtime_error("An array is larger than a MAT-file can store");
            out_.word(static_cast<std::uint32_t>(dimension));
        }
        if (!name.empty() && name.size() <= 4) {
            // A short name shares its tag.
            out_.word(static_cast<std::uint32_t>(name.size()) << 16U | MAT_T_INT8);
            out_.bytes(name.data(), name.size());
            out_.zeros(4 - name.size());
        } else {
            out_.tag(MAT_T_INT8, name.size());
            out_.bytes(name.data(), name.size());
            out_.pad(name.size());
        }
    }

    void write(const arma::mat& matrix, std::string_view name) {
        header(MAT_C_DOUBLE, matrix.n_rows, matrix.n_cols, name);
        out_.tag(MAT_T_DOUBLE, 8 * matrix.n_elem);
        out_.bytes(matrix.memptr(), 8 * matrix.n_elem);
    }

    void write(const Logical& logical, std::string_view name) {
        const arma::mat& values = logical.values;
        header(std::uint32_t{MAT_C_UINT8} | MAT_F_LOGICAL, values.n_rows, values.n_cols, name);
        out_.tag(MAT_T_UINT8, values.n_elem);
        std::array<std::uint8_t, 4096> flags{};
        for (arma::uword start = 0; start < values.n_elem; start += flags.size()) {
            const arma::uword count = std::min<arma::uword>(flags.size(), values.n_elem - start);
            for (arma::uword i = 0; i < count; ++i) flags[i] = values[start + i] != 0 ? 1 : 0;
            out_.bytes(flags.data(), count);
        }
        out_.pad(values.n_elem);
    }

    void units(std::string_view text) {
        forEachUtf16Unit(text, [&](char16_t unit) { out_.bytes(&unit, sizeof unit); });
    }

    void write(const std::string& text, std::string_view name) {
        const TextShape shape = shapeOf(text);
        header(MAT_C_CHAR, shape.rows, shape.columns, name);
        out_.tag(MAT_T_UTF16, 2 * shape.columns);
        units(text);
        out_.pad(2 * shape.columns);
    }

    void write(const List& list, std::string_view name) {
        if (list.items.size() != list.rows * list.columns)
            throw std::logic_error("A list whose items are not its rows times its columns");
        if (isTextColumn(list)) return writeTextColumn(list, name);
        header(MAT_C_CELL, list.rows, list.columns, name);
        for (const Value& item : list.items) element(item);
    }

    /// Column by column: the first character of every row, then the second, and so on.
    void writeTextColumn(const List& list, std::string_view name) {
        const TextShape shape = shapeOfColumn(list);
        header(MAT_C_CHAR, shape.rows, shape.columns, name);
        std::vector<std::u16string> rows;
        rows.reserve(list.items.size());
        for (const Value& item : list.items) rows.push_back(toUtf16(*item.as<std::string>()));
        out_.tag(MAT_T_UTF16, 2 * shape.rows * shape.columns);
        for (std::size_t column = 0; column < shape.columns; ++column) {
            for (const std::u16string& row : rows) out_.bytes(&row[column], sizeof(char16_t));
        }
        out_.pad(2 * shape.rows * shape.columns);
    }

    void write(const Record& record, std::string_view name) {
        const std::uint64_t fields = record.names.size();
        if (record.values.size() != record.rows * record.columns * fields)
            throw std::logic_error("A record array whose values are not its elements times its fields");
        header(MAT_C_STRUCT, record.rows, record.columns, name);
        // The width of every field name, in a small element, then the names.
        out_.word(4U << 16U | MAT_T_INT32);
        if (fields == 0) {
            out_.word(1);
            out_.tag(MAT_T_INT8, 0);
            return;
        }
        const std::uint64_t width = nameWidth(record);
        out_.word(static_cast<std::uint32_t>(width));
        out_.tag(MAT_T_INT8, fields * width);
        for (const std::string& field : record.names) {
            out_.bytes(field.data(), field.size());
            out_.zeros(width - field.size());
        }
        for (const Value& value : record.values) element(value);
    }

    Output& out_;
};

/// The header: a text that says what the file is, no subsystem data, version 1, and the byte order.
void writeHeader(Output& out) {
    std::array<char, 128> header{};
    header.fill(' ');
    constexpr std::string_view text = "Level 5 MAT-file, written by Brevak";
    std::ranges::copy(text, header.begin());
    std::fill(header.begin() + 116, header.begin() + 124, '\0');
    const std::uint16_t version = 0x0100;
    std::memcpy(header.data() + 124, &version, sizeof version);
    // Written as a 16-bit number, "MI" reads as "IM" on a machine of the other byte order.
    const std::uint16_t order = 'M' << 8U | 'I';
    std::memcpy(header.data() + 126, &order, sizeof order);
    out.bytes(header.data(), header.size());
}

/// A variable to be written, which borrows its name and value.
struct VariableOf {
    std::string_view name;
    const Value& value;
};

/// Writes the `count` variables that `write` hands the writer, within the write's long call.
void writeVariables(const std::filesystem::path& path, std::size_t count,
                    const std::function<void(Writer&)>& write, Progress& progress) {
    replaceFile(
        path,
        [&](const std::filesystem::path& temporary) {
            Output out(temporary);
            writeHeader(out);
            Writer writer(out);
            write(writer);
            out.close();
            // What arrived is read back in pieces and walked as a reader walks it.
            if (checkMatFile(temporary) != count)
                throw std::runtime_error("The MAT-file is damaged or incomplete");
        },
        progress);
}

void writeVariables(const std::filesystem::path& path, std::span<const VariableOf> variables,
                    Progress& progress) {
    writeVariables(
        path, variables.size(),
        [&](Writer& writer) {
            for (const VariableOf& variable : variables) writer.element(variable.value, variable.name);
        },
        progress);
}

}  // namespace

void writeMatFile(const std::filesystem::path& path, const std::vector<Variable>& variables,
                  Progress& progress) {
    std::vector<VariableOf> borrowed;
    borrowed.reserve(variables.size());
    for (const Variable& variable : variables) borrowed.push_back({variable.name, variable.value});
    writeVariables(path, borrowed, progress);
}

void writeMatFile(const std::filesystem::path& path, const std::string& name, const Value& value,
                  Progress& progress) {
    const VariableOf variable{name, value};
    writeVariables(path, {&variable, 1}, progress);
}

void writeMatFile(const std::filesystem::path& path, const std::string& name,
                  const std::function<Value()>& make, Progress& progress) {
    writeVariables(
        path, 1, [&](Writer& writer) { writer.element(make(), name); }, progress);
}

}  // namespace brevak
