#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/files/record.h"

namespace brevak {

/// Matrices of one kind (arma::mat or arma::vec), one an item, such as the samples of each node of a model
/// or the fit of each rule, which files hold as a row of a list. Each item costs what it holds: a pointer,
/// and, unless it is the kind's empty matrix, one block of its shape and numbers. An arma::mat costs 192
/// bytes whatever it holds, so a million nodes without samples cost 192 MB where their file costs 8, and
/// a million fits of 2 x 2 cost 192 MB where their file costs 88; here they cost 8 and 88.
///
/// An item read through `operator[]` or `back` is a `ReadOnlyItem`: a matrix that reads the list's own
/// numbers, of which a matrix initialised or assigned is a copy of its own, as is what `copy` gives, so that
/// writing to that changes nothing in the list; a reference to const binds to it for as long as the
/// reference lives. `item` gives a matrix that writes into the list's numbers, and keeps its shape. Either
/// stays valid until that item is replaced or removed, the list is assigned a whole list (`list = other`
/// frees every block, as a move into it does) or is destroyed; `resize` to fewer items ends the views of
/// those removed, and adding items ends none.
template <class Matrix>
class ReadOnlyItem : public Matrix {
public:
    using Matrix::Matrix;
    // Declared `auto`, such an item is still a view: its numbers are the list's, to read. Armadillo's
    // expressions take it once bound to a `const Matrix&`.
};

template <class Matrix>
class MatrixListOf {
public:
    MatrixListOf() = default;
    MatrixListOf(std::initializer_list<Matrix> items) {
        reserve(items.size());
        for (const Matrix& item : items) push_back(item);
    }
    MatrixListOf(const MatrixListOf& other) { *this = other; }
    MatrixListOf& operator=(const MatrixListOf& other) {
        if (this == &other) return *this;
        items_.clear();
        items_.reserve(other.size());
        for (std::size_t i = 0; i < other.size(); ++i) push_back(other[i]);
        return *this;
    }
    MatrixListOf(MatrixListOf&&) noexcept = default;
    MatrixListOf& operator=(MatrixListOf&&) noexcept = default;
    ~MatrixListOf() = default;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void reserve(std::size_t count) { items_.reserve(count); }
    /// Adds empty items, or removes the last ones.
    void resize(std::size_t count) { items_.resize(count); }

    /// Item `i`, to read.
    const ReadOnlyItem<Matrix> operator[](std::size_t i) const {
        return view<ReadOnlyItem<Matrix>>(items_[i].get());
    }
    const ReadOnlyItem<Matrix> back() const { return (*this)[size() - 1]; }
    /// Item `i`, to change in place: a matrix of its shape, which takes no other.
    Matrix item(std::size_t i) { return view<Matrix>(items_[i].get()); }
    Matrix copy(std::size_t i) const {
        Matrix own;
        own = (*this)[i];
        return own;
    }

    void push_back(const Matrix& matrix) { items_.push_back(blockOf(matrix)); }
    void pop_back() { items_.pop_back(); }
    /// Makes item `i` a copy of `matrix`, of any shape.
    void replace(std::size_t i, const Matrix& matrix) { items_[i] = blockOf(matrix); }

private:
    struct Release {
        void operator()(double* block) const { arma::memory::release(block); }
    };
    /// Its rows and columns, two numbers spare, then its numbers in column order: 32 bytes before them keep
    /// them aligned as a matrix's own. Null for the empty matrix of the kind.
    using Block = std::unique_ptr<double[], Release>;
    static constexpr arma::uword front = 4;

    static Block blockOf(const Matrix& matrix) {
        const Matrix empty;
        if (matrix.n_elem == 0 && matrix.n_rows == empty.n_rows && matrix.n_cols == empty.n_cols) return {};
        Block block(arma::memory::acquire<double>(front + matrix.n_elem));
        block[0] = static_cast<double>(matrix.n_rows);
        block[1] = static_cast<double>(matrix.n_cols);
        block[2] = block[3] = 0;
        std::copy(matrix.memptr(), matrix.memptr() + matrix.n_elem, block.get() + front);
        return block;
    }

    template <class View>
    static View view(double* block) {
        if (!block) return View();
        const auto rows = static_cast<arma::uword>(block[0]);
        const auto columns = static_cast<arma::uword>(block[1]);
        if (rows == 0 || columns == 0) return View(rows, columns);
        if constexpr (Matrix::is_col) {
            return View(block + front, rows, /*copy_aux_mem=*/false, /*strict=*/true);
        } else {
            return View(block + front, rows, columns, /*copy_aux_mem=*/false, /*strict=*/true);
        }
    }

    std::vector<Block> items_;
};

/// The samples of each node, and the like.
using MatrixList = MatrixListOf<arma::mat>;
/// A column per item, such as each rule's function.
using VectorList = MatrixListOf<arma::vec>;

template <class Matrix>
struct Stored<MatrixListOf<Matrix>> {
    static Wanted wanted() { return stored::wanted<std::vector<Matrix>>(); }
    static Outline outline(const MatrixListOf<Matrix>& list) {
        return {Outline::Holds::List, list.empty() ? 0U : 1U, list.size()};
    }
    static Value write(const MatrixListOf<Matrix>& list) {
        List items{.rows = list.empty() ? 0U : 1U, .columns = list.size()};
        items.items.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) items.items.push_back(toValue<Matrix>(list[i]));
        return items;
    }
    // Judged already, as a whole and by the sizes of the record that holds it.
    static MatrixListOf<Matrix> read(const Value& value) {
        MatrixListOf<Matrix> list;
        if (value.empty()) return list;
        const List& items = stored::listIn(value);
        list.reserve(items.items.size());
        for (std::size_t i = 0; i < items.items.size(); ++i)
            judgedAt(itemPart(i), [&] { list.push_back(stored::partFrom<Matrix>(items.items[i])); });
        return list;
    }
    /// Each item of the value goes as it is taken, so the two are not held whole at once.
    static MatrixListOf<Matrix> read(Value&& value) {
        MatrixListOf<Matrix> list;
        if (value.empty()) return list;
        stored::listIn(value);
        List& items = value.get<List>();
        list.reserve(items.items.size());
        for (std::size_t i = 0; i < items.items.size(); ++i) {
            judgedAt(itemPart(i),
                     [&] { list.push_back(stored::partFrom<Matrix>(std::move(items.items[i]))); });
            items.items[i] = Value();
        }
        return list;
    }
};

}  // namespace brevak
