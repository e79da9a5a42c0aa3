#include "platform/files/value.h"

#include <algorithm>
#include <stdexcept>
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

// A list of many small items costs what they hold: a tag and a box each, no more.
static_assert(sizeof(Value) == 16);

Value::Value(const Value& other) {
    if (!other.content_) return;
    other.visit([&]<class Kind>(const Kind& content) {
        content_ = new Kind(content);
        kind_ = indexOf<Kind>();
    });
    if (kind_ == indexOf<arma::mat>()) dropEmptyMatrix();
}

Value& Value::operator=(const Value& other) {
    if (this != &other) *this = Value(other);
    return *this;
}

const arma::mat& Value::emptyMatrix() noexcept {
    static const arma::mat empty;
    return empty;
}

void Value::dropEmptyMatrix() noexcept {
    // Only for a matrix.
    const auto* matrix = static_cast<const arma::mat*>(content_);
    if (matrix && matrix->n_rows == 0 && matrix->n_cols == 0) release();
}

void Value::release() noexcept {
    switch (kind_) {
        case indexOf<Logical>(): delete static_cast<Logical*>(content_); break;
        case indexOf<std::string>(): delete static_cast<std::string*>(content_); break;
        case indexOf<Record>(): delete static_cast<Record*>(content_); break;
        case indexOf<List>(): delete static_cast<List*>(content_); break;
        default: delete static_cast<arma::mat*>(content_);
    }
    kind_ = indexOf<arma::mat>();
    content_ = nullptr;
}

void Value::wrongKind() const {
    throw std::logic_error("A value of another kind");
}

bool Value::empty() const {
    if (const auto* matrix = as<arma::mat>()) return matrix->is_empty();
    if (const auto* logical = as<Logical>()) return logical->values.is_empty();
    if (const auto* text = as<std::string>()) return text->empty();
    if (const auto* record = as<Record>()) return record->rows * record->columns == 0;
    return get<List>().items.empty();
}

}  // namespace brevak
