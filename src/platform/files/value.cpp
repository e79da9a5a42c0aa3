#include "platform/files/value.h"

#include <algorithm>
#include <memory>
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
    if (other.kind_ == smallMatrix) {
        const MatrixView matrix = other.as<arma::mat>();
        holdSmall(*matrix);
        return;
    }
    other.visit([&]<class Kind>(const Kind& content) {
        content_ = new Kind(content);
        kind_ = indexOf<Kind>();
    });
}

Value& Value::operator=(const Value& other) {
    if (this != &other) *this = Value(other);
    return *this;
}

const arma::mat& Value::emptyMatrix() noexcept {
    static const arma::mat empty;
    return empty;
}

void Value::holdSmall(const arma::mat& matrix) {
    release();
    if (matrix.n_rows == 0 && matrix.n_cols == 0) return;
    auto* block = new double[blockFront + matrix.n_elem];
    block[0] = static_cast<double>(matrix.n_rows);
    block[1] = static_cast<double>(matrix.n_cols);
    std::copy(matrix.begin(), matrix.end(), block + blockFront);
    kind_ = smallMatrix;
    content_ = block;
}

void Value::holdMatrix(arma::mat* box) {
    release();
    if (box->n_elem <= mostInBlock && box->mem_state == 0) {
        const std::unique_ptr<arma::mat> freed(box);
        holdSmall(*box);
        return;
    }
    kind_ = indexOf<arma::mat>();
    content_ = box;
}

void Value::boxSmall() {
    auto box = std::make_unique<arma::mat>(*std::as_const(*this).as<arma::mat>());
    release();
    content_ = box.release();
}

arma::mat Value::takeMatrix() {
    if (kind_ == smallMatrix) {
        arma::mat matrix = *std::as_const(*this).as<arma::mat>();
        release();
        return matrix;
    }
    if (kind_ != indexOf<arma::mat>()) wrongKind();
    arma::mat matrix = content_ ? std::move(*static_cast<arma::mat*>(content_)) : arma::mat();
    release();
    return matrix;
}

void Value::release() noexcept {
    switch (kind_) {
        case smallMatrix: delete[] static_cast<double*>(content_); break;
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
    if (isEmptyMatrix()) return true;
    if (const auto matrix = as<arma::mat>()) return matrix->is_empty();
    if (const auto* logical = as<Logical>()) return logical->values.is_empty();
    if (const auto* text = as<std::string>()) return text->empty();
    if (const auto* record = as<Record>()) return record->rows * record->columns == 0;
    return get<List>().items.empty();
}

}  // namespace brevak
