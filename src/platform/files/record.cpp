#include "platform/files/record.h"

#include <algorithm>
#include <fmt/format.h>

namespace brevak {
namespace {

template <class Kind>
const Kind& expect(const Value& value, const char* kind) {
    const Kind* content = value.as<Kind>();
    if (!content) throw Misfit(fmt::format("{} is expected", kind));
    return *content;
}

}  // namespace

std::string Stored<std::string>::read(const Value& value) {
    return value.empty() ? std::string() : expect<std::string>(value, "a text");
}

namespace stored {

const arma::mat& matrixIn(const Value& value) {
    const auto* logical = value.as<Logical>();
    return logical ? logical->values : expect<arma::mat>(value, "a numeric value");
}

double numberIn(const Value& value) {
    const arma::mat& matrix = matrixIn(value);
    if (matrix.n_elem != 1) throw Misfit("a single number is expected");
    return matrix[0];
}

double wholeNumberIn(const Value& value, double lowest, double highest) {
    constexpr double largestExact = 0x1p53;
    const double number = numberIn(value);
    if (number != std::round(number)) throw Misfit("a whole number is expected");
    if (number < std::max(lowest, -largestExact) || number > std::min(highest, largestExact)) {
        throw Misfit("the number is out of range");
    }
    return number;
}

arma::vec vectorIn(const Value& value, bool row) {
    const arma::mat& matrix = matrixIn(value);
    if (!matrix.is_empty() && (row ? matrix.n_rows : matrix.n_cols) != 1)
        throw Misfit(row ? "a row is expected" : "a column is expected");
    return arma::vectorise(matrix);
}

const Record& recordsIn(const Value& value) {
    return expect<Record>(value, "a record");
}

const Record& singleRecordIn(const Value& value) {
    const Record& record = recordsIn(value);
    if (record.rows * record.columns != 1) throw Misfit("a single record is expected");
    return record;
}

const List& listIn(const Value& value) {
    return expect<List>(value, "a list");
}

void readField(const Record& records, arma::uword element, const char* name, bool optional,
               const std::function<void(const Value&)>& read) {
    const Value* value = records.find(name, element);
    if (!value) {
        if (optional) return;
        throw Misfit(fmt::format("the field {} is missing", name));
    }
    try {
        read(*value);
    } catch (const Misfit& misfit) {
        throw Misfit(fmt::format("in {}, {}", name, misfit.what()));
    }
}

Record recordArray(std::vector<Record> elements) {
    Record array{.rows = elements.empty() ? 0U : 1U, .columns = elements.size()};
    for (const Record& element : elements) {
        for (const std::string& name : element.names) {
            if (std::ranges::find(array.names, name) == array.names.end()) array.names.push_back(name);
        }
    }
    for (Record& element : elements) {
        for (const std::string& name : array.names) {
            const auto field = std::ranges::find(element.names, name);
            const bool present = field != element.names.end();
            array.values.push_back(present ? std::move(element.values[field - element.names.begin()])
                                           : Value{});
        }
    }
    return array;
}

}  // namespace stored
}  // namespace brevak
