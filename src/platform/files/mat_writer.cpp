#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/files/mat_check.h"
#include "platform/files/mat_file.h"
#include "platform/files/matio_handles.h"
#include "platform/files/whole_file.h"
#include "platform/text/unicode.h"

namespace brevak {
namespace {

void require(bool written) {
    if (!written) throw std::runtime_error("The data could not be stored");
}

MatioArray newArray(const char* name, matio_classes kind, matio_types type, std::array<std::size_t, 2> size,
                    const void* data, int flags = 0) {
    MatioArray array(Mat_VarCreate(name, kind, type, 2, size.data(), const_cast<void*>(data), flags));
    require(array != nullptr);
    return array;
}

/// The array borrows the matrices of `value`. Nested arrays have no name.
MatioArray arrayFrom(const Value& value, const char* name = nullptr);

MatioArray arrayOf(const arma::mat& matrix, const char* name) {
    return newArray(name, MAT_C_DOUBLE, MAT_T_DOUBLE, {matrix.n_rows, matrix.n_cols}, matrix.memptr(),
                    MAT_F_DONT_COPY_DATA);
}

MatioArray arrayOf(const Logical& logical, const char* name) {
    std::vector<std::uint8_t> flags;
    for (const double flag : logical.values) flags.push_back(flag != 0);
    return newArray(name, MAT_C_UINT8, MAT_T_UINT8, {logical.values.n_rows, logical.values.n_cols},
                    flags.data(), MAT_F_LOGICAL);
}

MatioArray arrayOf(const std::string& text, const char* name) {
    const std::u16string units = toUtf16(text);
    return newArray(name, MAT_C_CHAR, MAT_T_UTF16, {units.empty() ? 0U : 1U, units.size()}, units.data());
}

MatioArray arrayOf(const Record& record, const char* name) {
    const std::size_t fields = record.names.size();
    require(record.values.size() == record.rows * record.columns * fields);
    std::vector<const char*> names;
    names.reserve(fields);
    for (const std::string& field : record.names) names.push_back(field.c_str());
    std::array<std::size_t, 2> size{record.rows, record.columns};
    MatioArray array(Mat_VarCreateStruct(name, 2, size.data(), names.data(), fields));
    require(array != nullptr);
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        Mat_VarSetStructFieldByIndex(array.get(), i % fields, i / fields,
                                     arrayFrom(record.values[i]).release());
    }
    return array;
}

/// Null unless the list is a column of several texts of one length.
MatioArray textMatrixOf(const List& list, const char* name) {
    if (list.rows < 2 || list.columns != 1) return nullptr;
    std::vector<std::u16string> rows;
    for (const Value& item : list.items) {
        if (!item.as<std::string>() || item.empty()) return nullptr;
        rows.push_back(toUtf16(*item.as<std::string>()));
        if (rows.back().size() != rows.front().size()) return nullptr;
    }
    std::u16string units;
    for (std::size_t column = 0; column < rows.front().size(); ++column) {
        for (const std::u16string& row : rows) units += row[column];
    }
    return newArray(name, MAT_C_CHAR, MAT_T_UTF16, {rows.size(), rows.front().size()}, units.data());
}

MatioArray arrayOf(const List& list, const char* name) {
    require(list.items.size() == list.rows * list.columns);
    if (MatioArray text = textMatrixOf(list, name)) return text;
    MatioArray array = newArray(name, MAT_C_CELL, MAT_T_CELL, {list.rows, list.columns}, nullptr);
    int position = 0;
    for (const Value& item : list.items) Mat_VarSetCell(array.get(), position++, arrayFrom(item).release());
    return array;
}

MatioArray arrayFrom(const Value& value, const char* name) {
    return value.visit([&](const auto& content) { return arrayOf(content, name); });
}

/// matio does not notice a failed write, so look at what arrived. When it is short, the file is extended once
/// by hand, and the system's refusal of that (no space left, a size limit) is the reason given.
void requireWritten(const std::filesystem::path& file, std::size_t variables) {
    try {
        if (checkMatFile(readWholeFile(file)) == variables) return;
    } catch (const std::runtime_error&) {
    }
    errno = 0;
    if (std::FILE* stream = std::fopen(file.c_str(), "ab")) {
        const std::string probe(std::size_t{1} << 16U, '\0');
        const bool extended =
            std::fwrite(probe.data(), 1, probe.size(), stream) == probe.size() && std::fflush(stream) == 0;
        const int error = errno;
        std::fclose(stream);
        if (!extended) throw std::system_error(error != 0 ? error : EIO, std::generic_category());
    }
    throw std::runtime_error("The MAT-file is damaged or incomplete");
}

/// Writes the variables, each a name and the value that it borrows.
void writeVariables(const std::filesystem::path& path,
                    const std::vector<std::pair<const std::string*, const Value*>>& variables,
                    Progress& progress) {
    replaceFile(
        path,
        [&](const std::filesystem::path& temporary) {
            MatioFile file(Mat_CreateVer(temporary.c_str(), nullptr, MAT_FT_MAT5));
            require(file != nullptr);
            for (const auto& [name, value] : variables) {
                require(Mat_VarWrite(file.get(), arrayFrom(*value, name->c_str()).get(),
                                     MAT_COMPRESSION_NONE) == 0);
            }
            file.reset();
            requireWritten(temporary, variables.size());
        },
        progress);
}

}  // namespace

void writeMatFile(const std::filesystem::path& path, const std::vector<Variable>& variables,
                  Progress& progress) {
    std::vector<std::pair<const std::string*, const Value*>> borrowed;
    for (const auto& [name, value] : variables) borrowed.emplace_back(&name, &value);
    writeVariables(path, borrowed, progress);
}

void writeMatFile(const std::filesystem::path& path, const std::string& name, const Value& value,
                  Progress& progress) {
    writeVariables(path, {{&name, &value}}, progress);
}

}  // namespace brevak
