#include <algorithm>
#include <fmt/format.h>
#include <limits>
#include <span>

#include "platform/files/mat_check.h"
#include "platform/files/mat_file.h"
#include "platform/files/matio_handles.h"
#include "platform/files/whole_file.h"
#include "platform/text/unicode.h"

namespace brevak {
namespace {

void require(bool readable) {
    if (!readable) throw std::runtime_error("The MAT-file cannot be read");
}

arma::uword rowsOf(const matvar_t& array) {
    return array.dims[0];
}

arma::uword columnsOf(const matvar_t& array) {
    return array.dims[1];
}

template <class Item>
std::span<const Item> itemsOf(const matvar_t& array, std::size_t count) {
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the items of lists and records are pointers.
    require(count == 0 || (array.data && array.nbytes / sizeof(Item) >= count));
    return {static_cast<const Item*>(array.data), count};
}

template <class Number>
arma::mat doublesFrom(const matvar_t& array) {
    arma::mat matrix(rowsOf(array), columnsOf(array), arma::fill::none);
    std::ranges::transform(itemsOf<Number>(array, matrix.n_elem), matrix.begin(),
                           [](Number number) { return static_cast<double>(number); });
    return matrix;
}

arma::mat matrixFrom(const matvar_t& array) {
    switch (array.class_type) {
        case MAT_C_SINGLE: return doublesFrom<float>(array);
        case MAT_C_INT8: return doublesFrom<std::int8_t>(array);
        case MAT_C_UINT8: return doublesFrom<std::uint8_t>(array);
        case MAT_C_INT16: return doublesFrom<std::int16_t>(array);
        case MAT_C_UINT16: return doublesFrom<std::uint16_t>(array);
        case MAT_C_INT32: return doublesFrom<std::int32_t>(array);
        case MAT_C_UINT32: return doublesFrom<std::uint32_t>(array);
        case MAT_C_INT64: return doublesFrom<std::int64_t>(array);
        case MAT_C_UINT64: return doublesFrom<std::uint64_t>(array);
        default: return doublesFrom<double>(array);
    }
}

/// All characters, in column order.
std::u16string charactersFrom(const matvar_t& array, std::size_t count) {
    if (array.data_type == MAT_T_UTF8) {
        const auto bytes = itemsOf<char>(array, array.nbytes);
        return toUtf16({bytes.data(), bytes.size()});
    }
    if (array.data_size == 1) {
        const auto bytes = itemsOf<unsigned char>(array, count);
        return {bytes.begin(), bytes.end()};
    }
    const auto units = itemsOf<std::uint16_t>(array, count);
    return {units.begin(), units.end()};
}

Value textFrom(const matvar_t& array) {
    const arma::uword rows = rowsOf(array);
    const arma::uword count = rows * columnsOf(array);
    if (count == 0) return std::string();
    const std::u16string characters = charactersFrom(array, count);
    if (rows == 1) return toUtf8(characters);

    require(characters.size() == count);
    List lines{.rows = rows, .columns = 1};
    for (arma::uword row = 0; row < rows; ++row) {
        std::u16string line;
        for (arma::uword i = row; i < count; i += rows) line += characters[i];
        lines.items.emplace_back(toUtf8(line));
    }
    return lines;
}

Value valueFrom(const matvar_t* array);

std::vector<Value> nestedValues(const matvar_t& array, std::size_t perElement) {
    const auto nested = itemsOf<const matvar_t*>(array, rowsOf(array) * columnsOf(array) * perElement);
    std::vector<Value> values;
    values.reserve(nested.size());
    for (const matvar_t* item : nested) values.push_back(valueFrom(item));
    return values;
}

Record recordFrom(const matvar_t& array) {
    const std::size_t fields = Mat_VarGetNumberOfFields(const_cast<matvar_t*>(&array));
    char* const* names = Mat_VarGetStructFieldnames(&array);
    require(fields == 0 || names);
    return {{names, names + fields}, nestedValues(array, fields), rowsOf(array), columnsOf(array)};
}

Value valueFrom(const matvar_t* array) {
    if (!array || array->class_type == MAT_C_EMPTY) return {};
    require(array->rank == 2 && array->dims);
    switch (array->class_type) {
        case MAT_C_CELL: return List{nestedValues(*array, 1), rowsOf(*array), columnsOf(*array)};
        case MAT_C_STRUCT: return recordFrom(*array);
        case MAT_C_CHAR: return textFrom(*array);
        default: return array->isLogical ? Value(Logical{matrixFrom(*array)}) : Value(matrixFrom(*array));
    }
}

std::vector<Variable> readVariables(const std::filesystem::path& path, std::size_t most) {
    std::string bytes = readWholeFile(path);
    try {
        const std::size_t count = std::min(checkMatFile(std::exchange(bytes, {}), most), most);
        const MatioFile file(Mat_Open(path.c_str(), MAT_ACC_RDONLY));
        std::vector<Variable> variables;
        while (variables.size() < count) {
            const MatioArray array(file ? Mat_VarReadNext(file.get()) : nullptr);
            require(array != nullptr);
            variables.push_back({array->name ? array->name : "", valueFrom(array.get())});
        }
        return variables;
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(fmt::format("{}: {}.", path.string(), error.what()));
    }
}

}  // namespace

std::vector<Variable> readMatFile(const std::filesystem::path& path) {
    return readVariables(path, std::numeric_limits<std::size_t>::max());
}

Variable readFirstMatVariable(const std::filesystem::path& path) {
    std::vector<Variable> variables = readVariables(path, 1);
    if (variables.empty()) throw std::runtime_error(path.string() + ": The MAT-file holds no variable.");
    return std::move(variables.front());
}

}  // namespace brevak
