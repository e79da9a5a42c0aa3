#include "platform/files/mat_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <matio.h>
#include <memory>
#include <stdexcept>
#include <string>

#define ZLIB_CONST
#include <zlib.h>

namespace brevak {
namespace {

constexpr std::size_t headerSize = 128;
constexpr std::size_t wordSize = 4;
constexpr std::size_t tagSize = 2 * wordSize;  // also the alignment of elements
constexpr int deepestNesting = 64;

void require(bool sound) {
    if (!sound) throw std::runtime_error("The MAT-file is damaged or incomplete");
}

[[noreturn]] void refuseKind(const std::string& kind) {
    throw std::runtime_error("The MAT-file holds " + kind + ", which cannot be loaded");
}

struct Element;

/// Bytes that are consumed from the front, in the byte order of the file.
class Bytes {
public:
    Bytes(std::string_view bytes, bool bigEndian) : rest_(bytes), bigEndian_(bigEndian) {}

    std::string_view rest() const { return rest_; }
    std::size_t size() const { return rest_.size(); }
    bool bigEndian() const { return bigEndian_; }

    Bytes take(std::size_t count) {
        require(count <= rest_.size());
        const Bytes front(rest_.substr(0, count), bigEndian_);
        rest_.remove_prefix(count);
        return front;
    }

    std::uint32_t takeWord() {
        const std::string_view bytes = take(wordSize).rest();
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < wordSize; ++i) {
            word = word << 8U | static_cast<unsigned char>(bytes[bigEndian_ ? i : wordSize - 1 - i]);
        }
        return word;
    }

    Element takeElement();
    Bytes takeElement(matio_types type);

private:
    std::string_view rest_;
    bool bigEndian_;
};

struct Element {
    std::uint32_t type;
    Bytes content;
};

Element Bytes::takeElement() {
    const std::uint32_t first = takeWord();
    // Up to four bytes of content can share eight bytes with their type and size.
    if (const std::uint32_t smallSize = first >> 16U)
        return {first & 0xFFFFU, take(wordSize).take(smallSize)};
    const Bytes content = take(takeWord());
    if (first != MAT_T_COMPRESSED) take((tagSize - content.size() % tagSize) % tagSize);
    return {first, content};
}

Bytes Bytes::takeElement(matio_types type) {
    const Element element = takeElement();
    require(element.type == type);
    return element.content;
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

void checkNumbers(const Element& numbers, std::uint64_t count) {
    const std::size_t each = numberSize(numbers.type);
    require(each != 0 && numbers.content.size() % each == 0 && numbers.content.size() / each == count);
}

void checkText(const Element& text, std::uint64_t count) {
    const std::size_t size = text.content.size();
    switch (text.type) {
        case MAT_T_UTF8: return require(count <= size && size <= 4 * count);
        case MAT_T_INT8:
        case MAT_T_UINT8: return require(size == count);
        case MAT_T_UINT16:
        case MAT_T_UTF16: return require(size == 2 * count);
        default: require(false);
    }
}

std::uint64_t takeElementCount(Bytes& array) {
    Bytes dimensions = array.takeElement(MAT_T_INT32);
    const std::uint64_t rows = dimensions.takeWord();
    const std::uint64_t columns = dimensions.takeWord();
    require(std::max(rows, columns) <= std::numeric_limits<std::int32_t>::max());
    if (dimensions.size() != 0) refuseKind("an array of more than two dimensions");
    return rows * columns;
}

std::size_t takeFieldCount(Bytes& array) {
    const std::uint32_t nameLength = array.take(tagSize).takeElement(MAT_T_INT32).takeWord();
    const std::size_t namesSize = array.takeElement(MAT_T_INT8).size();
    if (namesSize == 0) return 0;
    require(nameLength != 0 && namesSize % nameLength == 0);
    return namesSize / nameLength;
}

void checkArray(Bytes array, int depth);

void checkNested(Bytes& array, std::uint64_t count, int depth) {
    require(depth < deepestNesting);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Bytes nested = array.takeElement(MAT_T_MATRIX);
        if (nested.size() != 0) checkArray(nested, depth + 1);  // no content stands for the empty matrix
    }
}

void checkRecords(Bytes& array, std::uint64_t count, int depth) {
    const std::size_t fields = takeFieldCount(array);
    require(count <= std::max<std::size_t>(array.size(), 1));
    checkNested(array, count * fields, depth);
}

void checkArray(Bytes array, int depth) {
    Bytes flagWords = array.takeElement(MAT_T_UINT32);
    require(flagWords.size() == 2 * wordSize);
    const std::uint32_t flags = flagWords.takeWord();
    const std::uint32_t kind = flags & 0xFFU;
    if (flags & MAT_F_COMPLEX) refuseKind("complex numbers");
    if (kind == MAT_C_SPARSE) refuseKind("a sparse matrix");
    if (kind == MAT_C_EMPTY || kind == MAT_C_OBJECT || kind > MAT_C_UINT64) refuseKind("an object");

    const std::uint64_t count = takeElementCount(array);
    array.takeElement(MAT_T_INT8);  // the name
    switch (kind) {
        case MAT_C_CELL: checkNested(array, count, depth); break;
        case MAT_C_STRUCT: checkRecords(array, count, depth); break;
        case MAT_C_CHAR: checkText(array.takeElement(), count); break;
        default: checkNumbers(array.takeElement(), count);
    }
    require(array.size() == 0);
}

/// Memory grows with what the stream really holds, never with what a size claims.
std::string inflated(std::string_view compressed) {
    z_stream stream{};
    stream.next_in = reinterpret_cast<const Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> release(&stream, inflateEnd);

    std::string bytes;
    std::array<char, 1U << 16U> chunk;
    for (int status = Z_OK; status != Z_STREAM_END;) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = chunk.size();
        status = inflate(&stream, Z_NO_FLUSH);
        require(status == Z_OK || status == Z_STREAM_END);
        bytes.append(chunk.data(), chunk.size() - stream.avail_out);
        require(bytes.size() <= std::numeric_limits<std::uint32_t>::max());
    }
    return bytes;
}

void checkVariable(const Element& variable) {
    if (variable.type == MAT_T_MATRIX) return checkArray(variable.content, 0);
    const std::string bytes = inflated(variable.content.rest());
    checkArray(Bytes(bytes, variable.content.bigEndian()).takeElement(MAT_T_MATRIX), 0);
}

Bytes afterHeader(std::string_view bytes) {
    using namespace std::string_view_literals;
    // The header ends with the version, 0x0100, and the letters "MI", both as 16-bit numbers.
    const std::string_view header = bytes.substr(0, headerSize);
    const bool bigEndian = header.ends_with("\1\0MI"sv);
    if (header.size() < headerSize || !(bigEndian || header.ends_with("\0\1IM"sv))) {
        throw std::runtime_error("This is not a Level 5 MAT-file");
    }
    return {bytes.substr(headerSize), bigEndian};
}

}  // namespace

std::size_t checkMatFile(std::string_view bytes, std::size_t thoroughly) {
    std::size_t count = 0;
    for (Bytes file = afterHeader(bytes); file.size() != 0; ++count) {
        const Element variable = file.takeElement();
        require(variable.type == MAT_T_MATRIX || variable.type == MAT_T_COMPRESSED);
        if (count < thoroughly) checkVariable(variable);
    }
    return count;
}

}  // namespace brevak
