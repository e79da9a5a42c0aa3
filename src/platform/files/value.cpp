#include "platform/files/value.h"

#include <algorithm>
#include <utility>

namespace brevak {

void Record::add(std::string name, Value value) {
    names.push_back(std::move(name));
    values.push_back(std::move(value));
}

const Value* Record::find(std::string_view name, arma::uword element) const {
    const auto field = std::ranges::find(names, name);
    if (field == names.end() || element >= rows * columns) return nullptr;
    return &values.at(element * names.size() + (field - names.begin()));
}

Value* Record::find(std::string_view name, arma::uword element) {
    return const_cast<Value*>(std::as_const(*this).find(name, element));
}

bool Value::empty() const {
    if (const auto* matrix = as<arma::mat>()) return matrix->is_empty();
    if (const auto* logical = as<Logical>()) return logical->values.is_empty();
    if (const auto* text = as<std::string>()) return text->empty();
    if (const auto* record = as<Record>()) return record->rows * record->columns == 0;
    return std::get<List>(*this).items.empty();
}

}  // namespace brevak
