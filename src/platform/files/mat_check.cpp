#include "platform/files/mat_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <matio.h>
#include <stdexcept>
#include <string>

#define ZLIB_CONST
#include <zlib.h>

#include "platform/text/unicode.h"

namespace brevak {
namespace {

constexpr std::size_t headerSize = 128;
constexpr std::size_t wordSize = 4;
constexpr std::size_t tagSize = 2 * wordSize;  // also the alignment of elements
constexpr int deepestNesting = 64;
/// Numbers are converted in pieces of this many bytes, and a stream is inflated in pieces of this size.
constexpr std::size_t pieceSize = std::size_t{1} << 16U;
/// Deflate stores at best 1032 bytes in one.
constexpr std::uint64_t bestDeflateRatio = 1032;

void require(bool sound) {
    if (!sound) throw std::runtime_error("The MAT-file is damaged or incomplete");
}

[[noreturn]] void refuseKind(const std::string& kind) {
    throw std::runtime_error("The MAT-file holds " + kind + ", which cannot be loaded");
}

/// The bytes of a file, or of a compressed variable, taken in their order.
class Source {
public:
    virtual ~Source() = default;
    /// Copies the next `count` bytes into `into`, or passes over them when it is null.
    virtual void read(char* into, std::uint64_t count) = 0;
    /// The next `count` bytes as they lie in the file; only the file itself has them.
    virtual std::string_view view(std::uint64_t count) = 0;
};

class FileSource : public Source {
public:
    explicit FileSource(std::string_view bytes) : rest_(bytes) {}

    void read(char* into, std::uint64_t count) override {
        const std::string_view front = view(count);
        if (into) std::memcpy(into, front.data(), front.size());
    }

    std::string_view view(std::uint64_t count) override {
        require(count <= rest_.size());
        const std::string_view front = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return front;
    }

private:
    std::string_view rest_;
};

/// Inflates a zlib stream piece by piece, as it is read.
class InflatingSource : public Source {
public:
    InflatingSource(std::string_view compressed, Progress& progress) : progress_(progress) {
        stream_.next_in = reinterpret_cast<const Bytef*>(compressed.data());
        stream_.avail_in = static_cast<uInt>(compressed.size());
        if (inflateInit(&stream_) != Z_OK) throw std::bad_alloc();
    }
    ~InflatingSource() override { inflateEnd(&stream_); }
    InflatingSource(const InflatingSource&) = delete;
    InflatingSource& operator=(const InflatingSource&) = delete;

    void read(char* into, std::uint64_t count) override {
        while (count > 0) {
            if (available_ == 0) inflatePiece();
            const std::size_t part = std::min<std::uint64_t>(count, available_);
            if (into) {
                std::memcpy(into, next_, part);
                into += part;
            }
            next_ += part;
            available_ -= part;
            count -= part;
        }
    }

    std::string_view view(std::uint64_t) override {
        require(false);  // a compressed variable holds no compressed one
        return {};
    }

    /// Requires the stream to end, with its checksum, before a whole tag more.
    void requireEnd() {
        std::uint64_t rest = available_;
        while (!ended_) {
            inflatePiece();
            rest += available_;
            require(rest < tagSize);
        }
        require(rest < tagSize);
    }

private:
    void inflatePiece() {
        available_ = 0;
        while (available_ == 0) {
            require(!ended_);
            stream_.next_out = reinterpret_cast<Bytef*>(piece_.data());
            stream_.avail_out = piece_.size();
            const int status = inflate(&stream_, Z_NO_FLUSH);
            require(status == Z_OK || status == Z_STREAM_END);
            ended_ = status == Z_STREAM_END;
            available_ = piece_.size() - stream_.avail_out;
        }
        next_ = piece_.data();
        progress_.pulse();
    }

    Progress& progress_;
    z_stream stream_{};
    std::array<char, pieceSize> piece_{};
    const char* next_ = nullptr;
    std::size_t available_ = 0;
    bool ended_ = false;
};

struct Element;

/// The next `size()` bytes of a source, in the byte order of the file. What is taken from the front must be
/// read or passed over before the rest.
class Bytes {
public:
    Bytes(Source& source, std::uint64_t size, bool bigEndian)
        : source_(&source), left_(size), bigEndian_(bigEndian) {}

    std::uint64_t size() const { return left_; }
    bool bigEndian() const { return bigEndian_; }
    /// Whether numbers of more than a byte are stored the other way round from this machine.
    bool reversed() const { return bigEndian_ != (std::endian::native == std::endian::big); }
    Source& source() const { return *source_; }

    void read(char* into, std::uint64_t count) {
        require(count <= left_);
        left_ -= count;
        source_->read(into, count);
    }

    std::string_view view() {
        const std::uint64_t count = std::exchange(left_, 0);
        return source_->view(count);
    }

    /// Passes over the rest, and then over `beyond` bytes that follow it.
    void skipRest(std::uint64_t beyond = 0) { source_->read(nullptr, std::exchange(left_, 0) + beyond); }

    Bytes take(std::uint64_t count) {
        require(count <= left_);
        left_ -= count;
        return {*source_, count, bigEndian_};
    }

    std::uint32_t takeWord() {
        std::array<char, wordSize> bytes{};
        read(bytes.data(), wordSize);
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < wordSize; ++i) {
            word = word << 8U | static_cast<unsigned char>(bytes[bigEndian_ ? i : wordSize - 1 - i]);
        }
        return word;
    }

    Element takeElement();
    Element takeElement(matio_types type);

private:
    Source* source_;
    std::uint64_t left_;
    bool bigEndian_;
};

struct Element {
    std::uint32_t type;
    Bytes content;
    std::uint64_t padding = 0;  ///< the bytes after the content that align the next element

    void skipRest() { content.skipRest(padding); }
};

Element Bytes::takeElement() {
    const std::uint32_t first = takeWord();
    // Up to four bytes of content can share eight bytes with their type and size.
    if (const std::uint32_t smallSize = first >> 16U) {
        require(smallSize <= wordSize);
        take(wordSize);
        return {first & 0xFFFFU, Bytes(*source_, smallSize, bigEndian_), wordSize - smallSize};
    }
    const std::uint64_t size = takeWord();
    const std::uint64_t padding = first == MAT_T_COMPRESSED ? 0 : (tagSize - size % tagSize) % tagSize;
    require(size + padding <= left_);
    left_ -= size + padding;
    return {first, Bytes(*source_, size, bigEndian_), padding};
}

Element Bytes::takeElement(matio_types type) {
    Element element = takeElement();
    require(element.type == type);
    return element;
}

std::size_t numberSize(std::uint32_t type) {
    switch (type) {
        case MAT_T_INT8:
        case MAT_T_UINT8: return 1;
        case MAT_T_INT16:
        case MAT_T_UINT16: return 2;
        case MAT_T_INT32:
        case MAT_T_UINT32:
        case MAT_T_SINGLE: return 4;
        case MAT_T_INT64:
        case MAT_T_UINT64:
        case MAT_T_DOUBLE: return 8;
        default: return 0;
    }
}

template <class Number>
void convert(const char* bytes, std::size_t count, bool reversed, double* into) {
    for (std::size_t i = 0; i < count; ++i, bytes += sizeof(Number)) {
        std::array<char, sizeof(Number)> number;
        std::memcpy(number.data(), bytes, sizeof(Number));
        if (reversed) std::ranges::reverse(number);
        into[i] = static_cast<double>(std::bit_cast<Number>(number));
    }
}

void convert(std::uint32_t type, const char* bytes, std::size_t count, bool reversed, double* into) {
    switch (type) {
        case MAT_T_INT8: return convert<std::int8_t>(bytes, count, reversed, into);
        case MAT_T_UINT8: return convert<std::uint8_t>(bytes, count, reversed, into);
        case MAT_T_INT16: return convert<std::int16_t>(bytes, count, reversed, into);
        case MAT_T_UINT16: return convert<std::uint16_t>(bytes, count, reversed, into);
        case MAT_T_INT32: return convert<std::int32_t>(bytes, count, reversed, into);
        case MAT_T_UINT32: return convert<std::uint32_t>(bytes, count, reversed, into);
        case MAT_T_SINGLE: return convert<float>(bytes, count, reversed, into);
        case MAT_T_INT64: return convert<std::int64_t>(bytes, count, reversed, into);
        case MAT_T_UINT64: return convert<std::uint64_t>(bytes, count, reversed, into);
        default: return convert<double>(bytes, count, reversed, into);
    }
}

struct Shape {
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    std::uint64_t count() const { return rows * columns; }
};

/// Checks the arrays of a variable and, when it keeps them, reads them.
class Walk {
public:
    Walk(bool keep, Progress& progress) : keep_(keep), progress_(progress) {}

    Variable array(Bytes& array, int depth) {
        Element flagWords = array.takeElement(MAT_T_UINT32);
        require(flagWords.content.size() == 2 * wordSize);
        const std::uint32_t flags = flagWords.content.takeWord();
        flagWords.skipRest();
        const std::uint32_t kind = flags & 0xFFU;
        if (flags & MAT_F_COMPLEX) refuseKind("complex numbers");
        if (kind == MAT_C_SPARSE) refuseKind("a sparse matrix");
        if (kind == MAT_C_EMPTY || kind == MAT_C_OBJECT || kind > MAT_C_UINT64) refuseKind("an object");

        const Shape shape = takeShape(array);
        Variable variable{takeText(array.takeElement(MAT_T_INT8)), {}};
        switch (kind) {
            case MAT_C_CELL: variable.value = list(array, shape, depth); break;
            case MAT_C_STRUCT: variable.value = records(array, shape, depth); break;
            case MAT_C_CHAR: variable.value = text(array.takeElement(), shape); break;
            default: {
                arma::mat numbers = this->numbers(array.takeElement(), shape);
                if (flags & MAT_F_LOGICAL) {
                    variable.value = Logical{std::move(numbers)};
                } else {
                    variable.value = std::move(numbers);
                }
            }
        }
        require(array.size() == 0);
        return variable;
    }

private:
    static Shape takeShape(Bytes& array) {
        Element dimensions = array.takeElement(MAT_T_INT32);
        const Shape shape{dimensions.content.takeWord(), dimensions.content.takeWord()};
        require(std::max(shape.rows, shape.columns) <= std::numeric_limits<std::int32_t>::max());
        if (dimensions.content.size() != 0) refuseKind("an array of more than two dimensions");
        dimensions.skipRest();
        return shape;
    }

    std::string takeText(Element element) {
        std::string bytes;
        if (keep_) {
            bytes.resize(element.content.size());
            element.content.read(bytes.data(), bytes.size());
        }
        element.skipRest();
        return bytes;
    }

    arma::mat numbers(Element numbers, const Shape& shape) {
        const std::size_t each = numberSize(numbers.type);
        require(each != 0 && numbers.content.size() % each == 0 &&
                numbers.content.size() / each == shape.count());
        if (!keep_) {
            numbers.skipRest();
            return {};
        }
        arma::mat matrix(shape.rows, shape.columns, arma::fill::none);
        const bool reversed = numbers.content.reversed();
        std::array<char, pieceSize> piece;
        for (std::size_t done = 0; done < matrix.n_elem;) {
            const std::size_t count = std::min<std::size_t>(matrix.n_elem - done, piece.size() / each);
            numbers.content.read(piece.data(), count * each);
            convert(numbers.type, piece.data(), count, reversed, matrix.memptr() + done);
            done += count;
            progress_.pulse();
        }
        numbers.skipRest();
        return matrix;
    }

    Value text(Element text, const Shape& shape) {
        const std::uint64_t size = text.content.size();
        const std::uint64_t count = shape.count();
        switch (text.type) {
            case MAT_T_UTF8: require(count <= size && size <= 4 * count); break;
            case MAT_T_INT8:
            case MAT_T_UINT8: require(size == count); break;
            case MAT_T_UINT16:
            case MAT_T_UTF16: require(size == 2 * count); break;
            default: require(false);
        }
        const std::uint32_t type = text.type;
        const bool reversed = text.content.reversed();
        const std::string bytes = takeText(std::move(text));
        if (!keep_ || count == 0) return std::string();
        return linesOf(characters(type, bytes, reversed), shape);
    }

    /// All characters, in column order.
    static std::u16string characters(std::uint32_t type, const std::string& bytes, bool reversed) {
        if (type == MAT_T_UTF8) return toUtf16(bytes);
        if (type == MAT_T_INT8 || type == MAT_T_UINT8) {
            std::u16string characters(bytes.size(), u'\0');
            std::ranges::transform(bytes, characters.begin(),
                                   [](char byte) { return static_cast<unsigned char>(byte); });
            return characters;
        }
        std::u16string units(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) {
            const auto first = static_cast<unsigned char>(bytes[2 * i]);
            const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
            units[i] = static_cast<char16_t>(reversed ? first << 8U | second : second << 8U | first);
        }
        return units;
    }

    /// A single row is a text; more rows are a column of texts.
    static Value linesOf(const std::u16string& characters, const Shape& shape) {
        if (shape.rows == 1) return toUtf8(characters);
        require(characters.size() == shape.count());
        List lines{.rows = shape.rows, .columns = 1};
        for (std::uint64_t row = 0; row < shape.rows; ++row) {
            std::u16string line;
            for (std::uint64_t i = row; i < characters.size(); i += shape.rows) line += characters[i];
            lines.items.emplace_back(toUtf8(line));
        }
        return lines;
    }

    std::vector<Value> nested(Bytes& array, std::uint64_t count, int depth) {
        require(depth < deepestNesting);
        std::vector<Value> values;
        for (std::uint64_t i = 0; i < count; ++i) {
            Element nested = array.takeElement(MAT_T_MATRIX);
            // No content stands for the empty matrix.
            Value value = nested.content.size() == 0 ? Value{} : this->array(nested.content, depth + 1).value;
            nested.skipRest();
            if (keep_) values.push_back(std::move(value));
        }
        return values;
    }

    Value list(Bytes& array, const Shape& shape, int depth) {
        return List{nested(array, shape.count(), depth), shape.rows, shape.columns};
    }

    Value records(Bytes& array, const Shape& shape, int depth) {
        Bytes nameLengthTag = array.take(tagSize);
        Element nameLengthElement = nameLengthTag.takeElement(MAT_T_INT32);
        const std::uint32_t nameLength = nameLengthElement.content.takeWord();
        nameLengthElement.skipRest();
        nameLengthTag.skipRest();

        const bool keep = std::exchange(keep_, true);  // the names are needed for the count
        const std::string names = takeText(array.takeElement(MAT_T_INT8));
        keep_ = keep;
        require(names.empty() || (nameLength != 0 && names.size() % nameLength == 0));
        const std::size_t fields = names.empty() ? 0 : names.size() / nameLength;
        require(shape.count() <= std::max<std::uint64_t>(array.size(), 1));

        Record record{{}, nested(array, shape.count() * fields, depth), shape.rows, shape.columns};
        for (std::size_t i = 0; keep_ && i < fields; ++i) {
            const std::string_view name(names.data() + i * nameLength, nameLength);
            record.names.emplace_back(name.substr(0, name.find('\0')));
        }
        return record;
    }

    bool keep_;
    Progress& progress_;
};

Bytes afterHeader(FileSource& source, std::string_view bytes) {
    using namespace std::string_view_literals;
    // The header ends with the version, 0x0100, and the letters "MI", both as 16-bit numbers.
    const std::string_view header = bytes.substr(0, headerSize);
    const bool bigEndian = header.ends_with("\1\0MI"sv);
    if (header.size() < headerSize || !(bigEndian || header.ends_with("\0\1IM"sv))) {
        throw std::runtime_error("This is not a Level 5 MAT-file");
    }
    source.view(headerSize);
    return {source, bytes.size() - headerSize, bigEndian};
}

Variable variableOf(Element& element, Walk& walk, Progress& progress) {
    if (element.type == MAT_T_MATRIX) return walk.array(element.content, 0);

    // The tag of the inflated element and the size it claims come first: one that does not stand for an
    // array, or claims more than the stream could hold, is refused before anything more is inflated.
    const std::string_view compressed = element.content.view();
    InflatingSource source(compressed, progress);
    Bytes stream(source, std::numeric_limits<std::uint64_t>::max(), element.content.bigEndian());
    Element array = stream.takeElement(MAT_T_MATRIX);
    require(array.content.size() <= bestDeflateRatio * compressed.size());
    Variable variable = walk.array(array.content, 0);
    array.skipRest();
    source.requireEnd();
    return variable;
}

std::vector<Variable> walkFile(std::string_view bytes, std::size_t thoroughly, bool keep,
                               Progress& progress) {
    FileSource source(bytes);
    Bytes file = afterHeader(source, bytes);
    Walk walk(keep, progress);
    std::vector<Variable> variables;
    for (std::size_t count = 0; file.size() != 0; ++count) {
        Element variable = file.takeElement();
        require(variable.type == MAT_T_MATRIX || variable.type == MAT_T_COMPRESSED);
        if (count < thoroughly) {
            variables.push_back(variableOf(variable, walk, progress));
        } else {
            variables.emplace_back();
        }
        variable.skipRest();
    }
    return variables;
}

}  // namespace

std::size_t checkMatFile(std::string_view bytes, std::size_t thoroughly) {
    return walkFile(bytes, thoroughly, false, Progress::none()).size();
}

std::vector<Variable> readMatVariables(std::string_view bytes, std::size_t most, Progress& progress) {
    std::vector<Variable> variables = walkFile(bytes, most, true, progress);
    variables.resize(std::min(variables.size(), most));
    return variables;
}

}  // namespace brevak
