#pragma once

#include "platform/files/record.h"

namespace brevak {

/// Lines of text, which files hold as a list of one column.
struct TextLines : std::vector<std::string> {
    TextLines() = default;
    TextLines(std::vector<std::string> lines) : vector(std::move(lines)) {}
};

template <>
struct Stored<TextLines> {
    static Wanted wanted() { return stored::wanted<std::vector<std::string>>(); }
    static Value write(const TextLines& lines) {
        List list = toValue<std::vector<std::string>>(lines).get<List>();
        std::swap(list.rows, list.columns);
        return list;
    }
    // Judged already, as a whole and by the sizes of the record that holds it.
    static TextLines read(const Value& value) { return stored::partFrom<std::vector<std::string>>(value); }
};

}  // namespace brevak
