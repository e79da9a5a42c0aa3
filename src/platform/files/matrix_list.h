#pragma once

#include <memory>
#include <vector>

#include "platform/files/record.h"

namespace brevak {

/// Matrices, one an item, such as the samples of each node of a model, which files hold as a row of a list.
/// An empty item costs a pointer, where an empty arma::mat costs 192 bytes: a million nodes without samples
/// cost 8 MB, as their file costs 8.
class MatrixList {
public:
    MatrixList() = default;
    MatrixList(const MatrixList& other) { *this = other; }
    MatrixList& operator=(const MatrixList& other) {
        if (this == &other) return *this;
        items_.clear();
        items_.reserve(other.size());
        for (std::size_t i = 0; i < other.size(); ++i) push_back(other[i]);
        return *this;
    }
    MatrixList(MatrixList&&) noexcept = default;
    MatrixList& operator=(MatrixList&&) noexcept = default;
    ~MatrixList() = default;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void reserve(std::size_t count) { items_.reserve(count); }

    /// Item `i`, the empty matrix where it holds nothing.
    const arma::mat& operator[](std::size_t i) const { return items_[i] ? *items_[i] : emptyMatrix(); }
    const arma::mat& back() const { return (*this)[size() - 1]; }

    void pop_back() { items_.pop_back(); }
    void push_back(arma::mat matrix) {
        items_.push_back(matrix.n_rows == 0 && matrix.n_cols == 0
                             ? nullptr
                             : std::make_unique<arma::mat>(std::move(matrix)));
    }

private:
    static const arma::mat& emptyMatrix() {
        static const arma::mat empty;
        return empty;
    }

    std::vector<std::unique_ptr<arma::mat>> items_;  ///< null for the empty matrix
};

template <>
struct Stored<MatrixList> {
    static Wanted wanted() { return stored::wanted<std::vector<arma::mat>>(); }
    static Outline outline(const MatrixList& list) {
        return {Outline::Holds::List, list.empty() ? 0U : 1U, list.size()};
    }
    static Value write(const MatrixList& list) {
        List items{.rows = list.empty() ? 0U : 1U, .columns = list.size()};
        items.items.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) items.items.push_back(toValue(list[i]));
        return items;
    }
    // Judged already, as a whole and by the sizes of the record that holds it.
    static MatrixList read(const Value& value) {
        MatrixList list;
        if (value.empty()) return list;
        const List& items = stored::listIn(value);
        list.reserve(items.items.size());
        for (const Value& item : items.items) list.push_back(stored::partFrom<arma::mat>(item));
        return list;
    }
    static MatrixList read(Value&& value) {
        MatrixList list;
        if (value.empty()) return list;
        stored::listIn(value);
        List& items = value.get<List>();
        list.reserve(items.items.size());
        for (Value& item : items.items) list.push_back(stored::partFrom<arma::mat>(std::move(item)));
        return list;
    }
};

}  // namespace brevak
