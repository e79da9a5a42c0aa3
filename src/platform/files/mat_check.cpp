#include "platform/files/mat_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>
#include <limits>
#include <matio.h>
#include <optional>
#include <stdexcept>
#include <string>

#define ZLIB_CONST
#include <zlib.h>

#include "platform/files/judge.h"
#include "platform/files/record.h"
#include "platform/numeric/refusal.h"
#include "platform/text/unicode.h"

namespace brevak {
namespace {

constexpr std::size_t headerSize = 128;
constexpr std::size_t wordSize = 4;
constexpr std::size_t tagSize = 2 * wordSize;  // also the alignment of elements
constexpr int deepestNesting = 64;
/// Numbers are read and converted in pieces of this many bytes, a pulse each, and a stream is inflated in
/// pieces of this size.
constexpr std::size_t pieceSize = std::size_t{1} << 16U;
/// A read of a compressed stream of at least this many bytes beyond the piece held is inflated straight where
/// it goes.
constexpr std::size_t leastInflatedStraight = std::size_t{1} << 12U;
/// Deflate stores at best 1032 bytes in one.
constexpr std::uint64_t bestDeflateRatio = 1032;

[[noreturn, gnu::cold]] void refuseDamaged() {
    throw Refusal("The MAT-file is damaged or incomplete");
}

/// Asked of every word of every header: the refusal is kept out of the way of the reading.
inline void require(bool sound) {
    if (!sound) [[unlikely]]
        refuseDamaged();
}

[[noreturn]] void refuseKind(const std::string& kind) {
    throw Refusal("The MAT-file holds " + kind + ", which cannot be loaded");
}

/// The bytes of a file, or of a compressed variable, taken in their order. A source holds a piece of them at
/// a time: the reads within it, such as the words of the headers of a record's many small fields, cost a
/// copy of their bytes and no call.
class Source {
public:
    virtual ~Source() = default;
    /// Copies the next `count` bytes into `into`, or passes over them when it is null.
    void read(char* into, std::uint64_t count) {
        if (count <= static_cast<std::uint64_t>(end_ - next_)) {
            if (into && count > 0) std::memcpy(into, next_, count);  // a source may hold no piece yet
            next_ += count;
            return;
        }
        readBeyond(into, count);
    }
    /// The next word as it lies in the file: a copy of four bytes where the piece held has them.
    std::uint32_t readWord() {
        std::uint32_t word = 0;
        if (end_ - next_ >= static_cast<std::ptrdiff_t>(wordSize)) {
            std::memcpy(&word, next_, wordSize);
            next_ += wordSize;
        } else {
            readBeyond(reinterpret_cast<char*>(&word), wordSize);
        }
        return word;
    }
    /// How many bytes of the file lie behind.
    virtual std::uint64_t reached() const = 0;

protected:
    /// The same, where the piece held lacks some of the bytes: the source then holds its next piece, or
    /// none.
    virtual void readBeyond(char* into, std::uint64_t count) = 0;

    /// The bytes of the piece held that are still to be read.
    const char* next_ = nullptr;
    const char* end_ = nullptr;
};

/// The bytes of the file, copied piece by piece as they are read: what a reader passes over is never copied.
class FileSource : public Source {
public:
    explicit FileSource(MatBytes& bytes) : bytes_(bytes), size_(bytes.size()), buffer_(pieceSize) {}

    std::uint64_t size() const { return size_; }

    std::uint64_t reached() const override { return beyond_ - static_cast<std::uint64_t>(end_ - next_); }

private:
    void readBeyond(char* into, std::uint64_t count) override {
        std::uint64_t offset = reached();
        require(count <= size_ - offset);
        // What the piece held gives first; then large reads come straight from the file, and small ones
        // through a new piece.
        const auto held = static_cast<std::size_t>(end_ - next_);
        if (into && held > 0) {
            std::memcpy(into, next_, held);
            into += held;
        }
        count -= held;
        offset += held;
        next_ = end_ = buffer_.data();
        beyond_ = offset;
        if (!into) {
            beyond_ += count;  // passed over
        } else if (count >= buffer_.size()) {
            bytes_.copy(offset, into, count);
            beyond_ += count;
        } else {
            const std::size_t length = std::min<std::uint64_t>(buffer_.size(), size_ - offset);
            bytes_.copy(offset, buffer_.data(), length);
            end_ = buffer_.data() + length;
            beyond_ += length;
            Source::read(into, count);
        }
    }

    MatBytes& bytes_;
    std::uint64_t size_;
    std::vector<char> buffer_;
    std::uint64_t beyond_ = 0;  ///< the offset in the file of the byte after the piece held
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

    /// Passes over the rest, and then over `beyond` bytes that follow it.
    void skipRest(std::uint64_t beyond = 0) { source_->read(nullptr, std::exchange(left_, 0) + beyond); }

    Bytes take(std::uint64_t count) {
        require(count <= left_);
        left_ -= count;
        return {*source_, count, bigEndian_};
    }

    std::uint32_t takeWord() {
        require(wordSize <= left_);
        left_ -= wordSize;
        const std::uint32_t word = source_->readWord();
        return reversed() ? __builtin_bswap32(word) : word;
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

/// Inflates a zlib stream piece by piece, as it is read, taking the compressed bytes piece by piece too.
class InflatingSource : public Source {
public:
    /// `start` is where `compressed` begins in the file.
    InflatingSource(Bytes& compressed, std::uint64_t start, Progress& progress)
        : compressed_(compressed), progress_(progress), start_(start) {
        if (inflateInit(&stream_) != Z_OK) throw std::bad_alloc();
    }
    ~InflatingSource() override { inflateEnd(&stream_); }
    InflatingSource(const InflatingSource&) = delete;
    InflatingSource& operator=(const InflatingSource&) = delete;

    std::uint64_t reached() const override { return start_ + stream_.total_in; }

    /// Requires the stream to end, with its checksum, before a whole tag more.
    void requireEnd() {
        auto rest = static_cast<std::uint64_t>(end_ - next_);
        while (!ended_) {
            inflatePiece();
            rest += static_cast<std::uint64_t>(end_ - next_);
            require(rest < tagSize);
        }
        require(rest < tagSize);
    }

private:
    void readBeyond(char* into, std::uint64_t count) override {
        // What the piece held gives first; then a large read is inflated straight where it goes, and leaves
        // no piece held, so that the reads after it do too.
        if (into && count - static_cast<std::uint64_t>(end_ - next_) >= leastInflatedStraight) {
            const auto held = static_cast<std::size_t>(end_ - next_);
            if (held > 0) std::memcpy(into, next_, held);
            next_ = end_;
            inflateInto(into + held, count - held);
            return;
        }
        while (count > 0) {
            if (next_ == end_) inflatePiece();
            const std::size_t part = std::min<std::uint64_t>(count, end_ - next_);
            if (into) {
                std::memcpy(into, next_, part);
                into += part;
            }
            next_ += part;
            count -= part;
        }
    }

    void inflatePiece() {
        std::size_t available = 0;
        while (available == 0) available = inflateSome(piece_.data(), piece_.size());
        next_ = piece_.data();
        end_ = next_ + available;
        progress_.pulse();
    }

    /// Inflates exactly `count` bytes into `into`, where the piece held has none left.
    void inflateInto(char* into, std::uint64_t count) {
        while (count > 0) {
            const std::size_t made =
                inflateSome(into, std::min<std::uint64_t>(count, std::numeric_limits<uInt>::max()));
            into += made;
            count -= made;
        }
    }

    /// Inflates up to `room` bytes into `into`, taking more of the compressed bytes where it has none left,
    /// and gives how many it made, perhaps none.
    std::size_t inflateSome(char* into, std::size_t room) {
        require(!ended_);
        if (stream_.avail_in == 0 && compressed_.size() != 0) {
            const std::size_t part = std::min<std::uint64_t>(compressed_.size(), input_.size());
            compressed_.read(input_.data(), part);
            stream_.next_in = reinterpret_cast<const Bytef*>(input_.data());
            stream_.avail_in = static_cast<uInt>(part);
        }
        stream_.next_out = reinterpret_cast<Bytef*>(into);
        stream_.avail_out = static_cast<uInt>(room);
        const int status = inflate(&stream_, Z_NO_FLUSH);
        require(status == Z_OK || status == Z_STREAM_END);
        ended_ = status == Z_STREAM_END;
        return room - stream_.avail_out;
    }

    Bytes& compressed_;
    Progress& progress_;
    std::uint64_t start_;
    z_stream stream_{};
    std::array<char, pieceSize> input_{};
    std::array<char, pieceSize> piece_{};
    bool ended_ = false;
};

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

/// What an array says of itself before its content.
struct ArrayHeader {
    std::uint32_t flags = 0;
    Shape shape;
    bool moreDimensions = false;
    std::string name;

    std::uint32_t kind() const { return flags & 0xFFU; }
};

/// Reads the next `count` bytes in pieces of whole units, hands each to `use` and pulses, so that whoever
/// keeps them grows with what arrives, never with what a size claims.
void readPieces(Bytes& bytes, std::uint64_t count, std::size_t unit, Progress& progress, const auto& use) {
    std::array<char, pieceSize> piece;
    const std::size_t most = piece.size() / unit * unit;
    while (count > 0) {
        const std::size_t part = std::min<std::uint64_t>(count, most);
        bytes.read(piece.data(), part);
        use(piece.data(), part);
        count -= part;
        progress.pulse();
    }
}

/// The outline of the value that an array of this header makes.
Outline outlineOf(const ArrayHeader& header) {
    using enum Outline::Holds;
    const Shape& shape = header.shape;
    switch (header.kind()) {
        case MAT_C_STRUCT: return {Records, shape.rows, shape.columns};
        case MAT_C_CELL: return {List, shape.rows, shape.columns};
        case MAT_C_CHAR:
            if (shape.count() == 0) return {Text};
            return shape.rows == 1 ? Outline{Text, 1, 1, shape.columns} : Outline{List, shape.rows, 1};
        default: return {Numbers, shape.rows, shape.columns};
    }
}

/// Checks the arrays of a variable and, when it keeps them, reads them. Each is judged from its header before
/// its content is read.
class Walk {
public:
    /// With `defer`, a field whose dimensions follow from sizes after it is passed over unread, whatever it
    /// holds, and `deferred` tells that the variable must be read again to take it.
    Walk(bool keep, bool defer, Progress& progress) : keep_(keep), defer_(defer), progress_(progress) {}

    bool deferred() const { return deferred_; }

    /// The flags, the dimensions and up to `nameBytes` bytes of the name.
    ArrayHeader header(Bytes& array, std::uint64_t nameBytes) {
        Element flagWords = array.takeElement(MAT_T_UINT32);
        require(flagWords.content.size() == 2 * wordSize);
        ArrayHeader header{.flags = flagWords.content.takeWord()};
        flagWords.skipRest();

        Element dimensions = array.takeElement(MAT_T_INT32);
        header.shape = {dimensions.content.takeWord(), dimensions.content.takeWord()};
        require(std::max(header.shape.rows, header.shape.columns) <=
                std::numeric_limits<std::int32_t>::max());
        header.moreDimensions = dimensions.content.size() != 0;
        dimensions.skipRest();

        header.name = bytesOf(array.takeElement(MAT_T_INT8), nameBytes);
        return header;
    }

    /// Refuses what a Value cannot hold: a variable as what the file holds, and an array within one as a
    /// Misfit, which the fields and the lists around it name.
    static void refuseUnheld(const ArrayHeader& header, bool nested = false) {
        const std::uint32_t kind = header.kind();
        std::string_view unheld;
        if (header.flags & MAT_F_COMPLEX) {
            unheld = "complex numbers";
        } else if (kind == MAT_C_SPARSE) {
            unheld = "a sparse matrix";
        } else if (kind == MAT_C_EMPTY || kind == MAT_C_OBJECT || kind > MAT_C_UINT64) {
            unheld = "an object";
        } else if (header.moreDimensions) {
            unheld = "an array of more than two dimensions";
        } else {
            return;
        }
        if (!nested) refuseKind(std::string(unheld));
        throw Misfit::ofValue(fmt::format("holds {}, which cannot be loaded", unheld));
    }

    /// The content that follows `header`, once its outline is judged to be what is wanted. The content of a
    /// field of a record is judged with the judge of that record, `enclosing`.
    Value content(Bytes& array, const ArrayHeader& header, int depth, const Wanted& wanted,
                  const FieldJudge* enclosing = nullptr) {
        Value value;
        switch (header.kind()) {
            case MAT_C_CELL: value = list(array, header.shape, depth, wanted, enclosing); break;
            case MAT_C_STRUCT: value = records(array, header.shape, depth, wanted, enclosing); break;
            case MAT_C_CHAR:
                // The rows of a text of several rows are the items of a list, each a text.
                if (outlineOf(header).holds == Outline::Holds::List)
                    judge(wanted.item(), {Outline::Holds::Text, 1, 1, header.shape.columns});
                value = text(array.takeElement(), header.shape);
                break;
            default: value = numbers(array, header);
        }
        require(array.size() == 0);
        return value;
    }

private:
    /// The header of an array within a cell or a record, whose name nobody reads; nothing for an element
    /// without content, which stands for the empty matrix.
    std::optional<ArrayHeader> nestedHeader(Bytes& array) {
        if (array.size() == 0) return std::nullopt;
        ArrayHeader header = this->header(array, 0);
        refuseUnheld(header, true);
        return header;
    }

    /// Up to `most` bytes of an element; the rest is passed over.
    std::string bytesOf(Element element, std::uint64_t most = std::numeric_limits<std::uint64_t>::max()) {
        std::string bytes;
        readPieces(element.content, std::min(most, element.content.size()), 1, progress_,
                   [&](const char* piece, std::size_t size) { bytes.append(piece, size); });
        element.skipRest();
        return bytes;
    }

    /// Whether the element of numbers holds whole numbers of its type, as many as `header` claims.
    static bool holdsItsCount(const Element& numbers, const ArrayHeader& header) {
        const std::size_t each = numberSize(numbers.type);
        return each != 0 && numbers.content.size() % each == 0 &&
               numbers.content.size() / each == header.shape.count();
    }

    Value numbers(Bytes& array, const ArrayHeader& header) {
        Element numbers = array.takeElement();
        require(holdsItsCount(numbers, header));
        return numbersOf(numbers, header);
    }

    /// The numbers of an element that holds as many as `header` claims.
    Value numbersOf(Element& numbers, const ArrayHeader& header) {
        if (!keep_) {
            numbers.skipRest();
            return {};
        }
        arma::mat matrix(header.shape.rows, header.shape.columns, arma::fill::none);
        const bool reversed = numbers.content.reversed();
        double* into = matrix.memptr();
        const std::size_t each = numberSize(numbers.type);
        if (numbers.type == MAT_T_DOUBLE && !reversed) {
            // Numbers as this machine holds them go straight into the matrix, with no copy between.
            auto* bytes = reinterpret_cast<char*>(into);
            for (std::uint64_t left = numbers.content.size(); left > 0;) {
                const std::size_t part = std::min<std::uint64_t>(left, pieceSize);
                numbers.content.read(bytes, part);
                bytes += part;
                left -= part;
                progress_.pulse();
            }
        } else {
            readPieces(numbers.content, numbers.content.size(), each, progress_,
                       [&](const char* piece, std::size_t size) {
                           convert(numbers.type, piece, size / each, reversed, into);
                           into += size / each;
                       });
        }
        numbers.skipRest();
        if (header.flags & MAT_F_LOGICAL) return Logical{std::move(matrix)};
        return matrix;
    }

    Value text(Element text, const Shape& shape) {
        const std::uint64_t size = text.content.size();
        const std::uint64_t count = shape.count();
        const std::uint32_t type = text.type;
        std::size_t unit = 1;
        switch (type) {
            case MAT_T_UTF8: require(count <= size && size <= 4 * count); break;
            case MAT_T_INT8:
            case MAT_T_UINT8: require(size == count); break;
            case MAT_T_UINT16:
            case MAT_T_UTF16:
                require(size == 2 * count);
                unit = 2;
                break;
            default: require(false);
        }
        // An empty text holds nothing, whatever rows or columns it claims, and costs nothing.
        if (!keep_ || count == 0) {
            text.skipRest();
            return std::string();
        }
        // The characters go to their rows as they come, column by column, so that nothing but the rows is
        // kept of a text of one or two bytes a character.
        const std::uint64_t rows = shape.rows;
        std::vector<Utf8Writer> lines(rows);
        std::uint64_t units = 0;
        std::uint64_t row = 0;
        const auto add = [&](char16_t character) {
            lines[row].add(character);
            row = row + 1 == rows ? 0 : row + 1;
            ++units;
        };
        const bool reversed = text.content.reversed();
        std::string utf8;  // the start of a character that the next piece completes, and that piece
        readPieces(text.content, size, unit, progress_, [&](const char* piece, std::size_t part) {
            if (type == MAT_T_UTF8) {
                utf8.append(piece, part);
                const std::size_t whole = wholeUtf8Prefix(utf8);
                forEachUtf16Unit(std::string_view(utf8).substr(0, whole), add);
                utf8.erase(0, whole);
            } else if (unit == 1) {
                for (std::size_t i = 0; i < part; ++i) add(static_cast<unsigned char>(piece[i]));
            } else {
                for (std::size_t i = 0; i + 1 < part; i += 2) {
                    const auto first = static_cast<unsigned char>(piece[i]);
                    const auto second = static_cast<unsigned char>(piece[i + 1]);
                    add(static_cast<char16_t>(reversed ? first << 8U | second : second << 8U | first));
                }
            }
        });
        text.skipRest();
        forEachUtf16Unit(utf8, add);
        if (rows == 1) return lines.front().finish();
        require(units == count);
        List list{.rows = rows, .columns = 1};
        for (Utf8Writer& line : lines) {
            list.items.emplace_back(line.finish());
            progress_.pulse();
        }
        return list;
    }

    /// Refuses `count` arrays within one at `depth` that nest too deep, or that its bytes cannot hold.
    static void requireNested(const Bytes& array, std::uint64_t count, int depth) {
        if (depth >= deepestNesting) {
            throw Refusal("The MAT-file nests its cells or records deeper than Brevak reads");
        }
        // Every array takes at least its tag, so a count that the bytes cannot hold is refused at once.
        require(count <= array.size() / tagSize);
    }

    Value list(Bytes& array, const Shape& shape, int depth, const Wanted& wanted,
               const FieldJudge* enclosing) {
        requireNested(array, shape.count(), depth);
        const Wanted& item = wanted.item();
        List list{.rows = shape.rows, .columns = shape.columns};
        for (std::uint64_t i = 0; i < shape.count(); ++i) {
            Element nested = array.takeElement(MAT_T_MATRIX);
            Value value;
            const auto partOf = [i] { return itemPart(i); };
            judgedAt(partOf, [&] {
                const std::optional<ArrayHeader> header = nestedHeader(nested.content);
                judgeItem(wanted, header ? outlineOf(*header) : Outline{}, i, enclosing);
                if (header) value = content(nested.content, *header, depth + 1, item, enclosing);
            });
            if (keep_) list.items.push_back(std::move(value));
            nested.skipRest();
            progress_.pulse();
        }
        return list;
    }

    Value records(Bytes& array, const Shape& shape, int depth, const Wanted& wanted,
                  const FieldJudge* enclosing) {
        // The length of every field name, in a small element or in a whole one.
        Element nameLengthElement = array.takeElement(MAT_T_INT32);
        require(nameLengthElement.content.size() == wordSize);
        const std::uint32_t nameLength = nameLengthElement.content.takeWord();
        nameLengthElement.skipRest();

        const std::string names = bytesOf(array.takeElement(MAT_T_INT8));
        require(names.empty() || (nameLength != 0 && names.size() % nameLength == 0));
        const std::size_t fields = names.empty() ? 0 : names.size() / nameLength;
        require(shape.count() <= std::max<std::uint64_t>(array.size(), 1));

        const auto nameOf = [&](std::size_t i) {
            const std::string_view name(names.data() + i * nameLength, nameLength);
            return name.substr(0, name.find('\0'));
        };
        // Fields that a typed record does not read are passed over; one that it needs must be there.
        FieldJudge judge(wanted, fields, nameOf, shape.count(), enclosing);
        Record record{.rows = shape.rows, .columns = shape.columns};
        for (std::size_t i = 0; i < fields; ++i) {
            if (judge.wantedAt(i)) record.names.emplace_back(nameOf(i));
        }

        requireNested(array, shape.count() * fields, depth);
        for (std::uint64_t element = 0; element < shape.count(); ++element) {
            judge.nextElement();
            const auto partOf = [&judge] { return judge.elementPart(); };
            judgedAt(partOf, [&] {
                for (std::size_t i = 0; i < fields; ++i) {
                    Element nested = array.takeElement(MAT_T_MATRIX);
                    if (judge.wantedAt(i)) {
                        Value value = field(nested.content, judge, i, nameOf(i), depth);
                        if (keep_) record.values.push_back(std::move(value));
                    }
                    nested.skipRest();
                }
                judge.endElement();
            });
            // Once an element: a field that holds much pulses within, as its pieces, items or elements are
            // read, and the others are a few words each.
            progress_.pulse();
        }
        return record;
    }

    /// Whether field `i`, of this header, whose dimensions wait for sizes that come after it, is read at
    /// once rather than passed over and read again: a few numbers, or numbers that fit the dimensions of
    /// the fields of a few numbers that wait for their own sizes. Passing over a compressed field inflates
    /// it, so reading it again would inflate it twice.
    static bool readsBeforeItsSizes(const ArrayHeader& header, FieldJudge& judge, std::size_t i) {
        const Outline outline = outlineOf(header);
        return outline.holds == Outline::Holds::Numbers &&
               (outline.count() <= mostItems || judge.fitsBeforeItsSizes(i, outline));
    }

    /// The numbers of a field read before its sizes; nothing, with the field passed over as far as it was
    /// read, where its element does not hold the numbers that its header claims, so that this fault is
    /// found where that of any field passed over is, after the sizes have judged the rest.
    std::optional<Value> numbersBeforeTheirSizes(Bytes& array, const ArrayHeader& header) {
        std::optional<Element> numbers;
        try {
            numbers = array.takeElement();
        } catch (const Refusal&) {
            return std::nullopt;
        }
        if (!holdsItsCount(*numbers, header) || array.size() != 0) {
            numbers->skipRest();
            return std::nullopt;
        }
        return numbersOf(*numbers, header);
    }

    /// Field `i` of an element of a record, named `name`, as `judge` judges it.
    Value field(Bytes& array, FieldJudge& judge, std::size_t i, std::string_view name, int depth) {
        std::optional<ArrayHeader> header;
        try {
            header = nestedHeader(array);
        } catch (const Misfit& misfit) {
            judge.refuseWithin(name, misfit);
        }
        const bool judged = judge.judge(i, header ? outlineOf(*header) : Outline{});
        Value value;
        // A field that waits for a size is checked and read in the second reading, once the sizes have
        // judged it, so that it costs nothing but its bytes before that.
        if (judge.refused()) {
            array.skipRest();
            return value;
        }
        if (header && !judged && defer_ && !judge.sizes(i)) {
            std::optional<Value> early;
            if (readsBeforeItsSizes(*header, judge, i)) early = numbersBeforeTheirSizes(array, *header);
            if (early) {
                value = std::move(*early);
            } else {
                deferred_ = true;
                array.skipRest();
            }
        } else if (header) {
            try {
                value = content(array, *header, depth + 1, judge.contentAt(i), &judge);
            } catch (const Misfit& misfit) {
                judge.refuseWithin(name, misfit);
            }
        }
        if (judge.sizes(i)) judge.take(i, value);
        return value;
    }

    bool keep_;
    bool defer_;
    bool deferred_ = false;
    Progress& progress_;
};

/// Pulses that move the bar of a progress window over the bytes of the file, as far as the source being
/// read has come.
class FileProgress : public Progress {
public:
    FileProgress(Progress& progress, std::uint64_t size) : steps_(fileSteps(progress, size)) {}

    void pulse() override { steps_.advanceTo(static_cast<double>(source->reached())); }

    const Source* source = nullptr;

private:
    Steps steps_;
};

Bytes afterHeader(FileSource& source) {
    using namespace std::string_view_literals;
    // The header ends with the version, 0x0100, and the letters "MI", both as 16-bit numbers.
    std::string header(std::min<std::uint64_t>(source.size(), headerSize), '\0');
    source.read(header.data(), header.size());
    const bool bigEndian = header.ends_with("\1\0MI"sv);
    if (header.size() == headerSize && (header.ends_with("\2\0MI"sv) || header.ends_with("\0\2IM"sv))) {
        throw Refusal(
            "This is a version 7.3 (HDF5) MAT-file, which cannot be read; the same data saved as a Level 5 "
            "MAT-file (version 7 or earlier) can be");
    }
    if (header.size() < headerSize || !(bigEndian || header.ends_with("\0\1IM"sv))) {
        throw Refusal("This is not a Level 5 MAT-file");
    }
    return {source, source.size() - headerSize, bigEndian};
}

/// Hands `read` the bytes of a variable's array, inflating a compressed one only as far as it reads. When
/// `read` takes the variable, what follows it must be in order.
std::optional<Variable> readArray(Element& element, FileProgress& progress, const auto& read) {
    if (element.type == MAT_T_MATRIX) return read(element.content);
    require(element.type == MAT_T_COMPRESSED);

    // The tag of the inflated element and the size it claims come first: one that does not stand for an
    // array, or claims more than the stream could hold, is refused before anything more is inflated.
    const std::uint64_t compressed = element.content.size();
    InflatingSource source(element.content, progress.source->reached(), progress);
    struct Following {
        FileProgress& progress;
        const Source* file;
        ~Following() { progress.source = file; }
    } following{progress, std::exchange(progress.source, &source)};
    Bytes stream(source, std::numeric_limits<std::uint64_t>::max(), element.content.bigEndian());
    Element array = stream.takeElement(MAT_T_MATRIX);
    require(array.content.size() <= bestDeflateRatio * compressed);
    std::optional<Variable> variable = read(array.content);
    if (variable) {
        array.skipRest();
        source.requireEnd();
    }
    return variable;
}

/// Calls `read` with the array of each variable in turn, and `take` with what it reads, until `take` is done.
void walkFile(MatBytes& bytes, FileProgress& progress, const auto& read, const auto& take) {
    FileSource source(bytes);
    progress.source = &source;
    Bytes file = afterHeader(source);
    while (file.size() != 0) {
        Element element = file.takeElement();
        std::optional<Variable> variable = readArray(element, progress, read);
        if (variable && take(std::move(*variable))) return;
        element.skipRest();
    }
}

/// Every variable in turn, to `take`.
void walkVariables(MatBytes& bytes, bool keep, Progress& outer, const auto& take) {
    FileProgress progress(outer, bytes.size());
    Walk walk(keep, false, progress);
    walkFile(
        bytes, progress,
        [&](Bytes& array) {
            if (array.size() == 0) return Variable{};
            ArrayHeader header = walk.header(array, std::numeric_limits<std::uint64_t>::max());
            Walk::refuseUnheld(header);
            Value value;
            try {
                value = walk.content(array, header, 0, Wanted::Anything);
            } catch (const Misfit& misfit) {
                // Of a file read whole, an array within a variable that cannot be held is the file's fault.
                throw Refusal(misfit.within(header.name).what());
            }
            return Variable{std::move(header.name), std::move(value)};
        },
        take);
}

class MemoryBytes : public MatBytes {
public:
    explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void copy(std::uint64_t offset, char* into, std::size_t count) override {
        std::memcpy(into, bytes_.data() + offset, count);
    }

private:
    std::string_view bytes_;
};

}  // namespace

std::size_t checkMatFile(std::string_view bytes) {
    MemoryBytes memory(bytes);
    return checkMatFile(memory);
}

std::size_t checkMatFile(MatBytes& bytes) {
    std::size_t count = 0;
    walkVariables(bytes, false, Progress::none(), [&](Variable&&) {
        ++count;
        return false;  // every variable is checked
    });
    return count;
}

std::vector<Variable> readMatVariables(MatBytes& bytes, Progress& progress) {
    std::vector<Variable> variables;
    walkVariables(bytes, true, progress, [&](Variable&& variable) {
        variables.push_back(std::move(variable));
        return false;
    });
    return variables;
}

namespace {

/// Which of `names` the variables met so far name: a name longer than the longest of them is none of them,
/// so no more of a name than that is read.
class NamesMet {
public:
    explicit NamesMet(std::span<const std::string_view> names) : names_(names), met_(names.size()) {
        for (const std::string_view name : names) longest_ = std::max(longest_, name.size());
    }

    /// The bytes of a name that tell whether it is one of them.
    std::uint64_t telling() const { return longest_ + 1; }
    void meet(std::string_view name) {
        for (std::size_t i = 0; i < names_.size(); ++i) met_[i] = met_[i] || names_[i] == name;
    }
    std::vector<std::string_view> met() const {
        std::vector<std::string_view> among;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (met_[i]) among.push_back(names_[i]);
        }
        return among;
    }

private:
    std::span<const std::string_view> names_;
    std::vector<bool> met_;
    std::size_t longest_ = 0;
};

}  // namespace

std::vector<std::string_view> matVariablesAmong(MatBytes& bytes, std::span<const std::string_view> names) {
    FileProgress progress(Progress::none(), bytes.size());
    Walk walk(false, false, progress);
    NamesMet met(names);
    walkFile(
        bytes, progress,
        [&](Bytes& array) -> std::optional<Variable> {
            // An element without content has no name.
            if (array.size() != 0) met.meet(walk.header(array, met.telling()).name);
            // Nothing is taken, so that each array is passed over, and a compressed one not inflated.
            return std::nullopt;
        },
        [](Variable&&) { return false; });
    return met.met();
}

std::optional<Value> readMatVariable(MatBytes& bytes, std::string_view name, const Wanted& wanted,
                                     Progress& outer) {
    std::vector<std::string_view> held;
    return readMatVariable(bytes, name, wanted, outer, {}, held);
}

std::optional<Value> readMatVariable(MatBytes& bytes, std::string_view name, const Wanted& wanted,
                                     Progress& outer, std::span<const std::string_view> among,
                                     std::vector<std::string_view>& held) {
    FileProgress progress(outer, bytes.size());
    NamesMet met(among);
    // A longer name is neither the one looked for nor one of `among`.
    const std::uint64_t nameBytes =
        std::max<std::uint64_t>(name.empty() ? 0 : name.size() + 1, met.telling());
    const auto read = [&](Walk& walk) {
        std::optional<Value> found;
        walkFile(
            bytes, progress,
            [&](Bytes& array) -> std::optional<Variable> {
                // An element without content is the empty matrix, and has no name.
                if (array.size() == 0)
                    return name.empty() ? std::optional<Variable>(Variable{}) : std::nullopt;
                const ArrayHeader header = walk.header(array, nameBytes);
                if (!name.empty() && header.name != name) {
                    met.meet(header.name);
                    return std::nullopt;
                }
                Walk::refuseUnheld(header);
                judge(wanted, outlineOf(header));
                return Variable{{}, walk.content(array, header, 0, wanted)};
            },
            [&](Variable&& variable) {
                found = std::move(variable.value);
                return true;
            });
        return found;
    };
    // A field whose dimensions follow from sizes that come after it in the file is passed over at first,
    // whatever it holds, so that it costs nothing before they have judged it; then the variable is read again
    // to take it.
    Walk first(true, true, progress);
    std::optional<Value> found = read(first);
    if (!found) held = met.met();
    if (!first.deferred()) return found;
    found.reset();  // not held beside the second reading of the same fields
    Walk second(true, false, progress);
    return read(second);
}

}  // namespace brevak
