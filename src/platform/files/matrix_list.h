#pragma once

#include <concepts>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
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

namespace matrix_blocks {

struct Release {
    void operator()(double* block) const { arma::memory::release(block); }
};
/// A matrix's rows and columns, two numbers spare, then its numbers in column order: 32 bytes before them
/// keep them aligned as a matrix's own. Null for the empty matrix of the kind.
using Block = std::unique_ptr<double[], Release>;
constexpr arma::uword front = 4;

template <class Matrix>
Block blockOf(const Matrix& matrix) {
    const Matrix empty;
    if (matrix.n_elem == 0 && matrix.n_rows == empty.n_rows && matrix.n_cols == empty.n_cols) return {};
    Block block(arma::memory::acquire<double>(front + matrix.n_elem));
    block[0] = static_cast<double>(matrix.n_rows);
    block[1] = static_cast<double>(matrix.n_cols);
    block[2] = block[3] = 0;
    std::copy(matrix.memptr(), matrix.memptr() + matrix.n_elem, block.get() + front);
    return block;
}

/// A matrix of the kind `Matrix` that shows the numbers of `block`, and keeps its shape.
template <class Matrix, class View>
View viewOf(double* block) {
    if (!block) return View();
    const auto rows = static_cast<arma::uword>(block[0]);
    const auto columns = static_cast<arma::uword>(block[1]);
    if (rows == 0 || columns == 0) return View(rows, columns);
    if constexpr (Matrix::is_col) {
        return View(block + front, rows, /*copy_aux_mem=*/false, /*strict=*/true);
    } else if constexpr (Matrix::is_row) {
        return View(block + front, columns, /*copy_aux_mem=*/false, /*strict=*/true);
    } else {
        return View(block + front, rows, columns, /*copy_aux_mem=*/false, /*strict=*/true);
    }
}

}  // namespace matrix_blocks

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
    using Block = matrix_blocks::Block;

    static Block blockOf(const Matrix& matrix) { return matrix_blocks::blockOf(matrix); }
    template <class View>
    static View view(double* block) {
        return matrix_blocks::viewOf<Matrix, View>(block);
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
            judgedAt([i] { return itemPart(i); },
                     [&] { list.push_back(stored::partFrom<Matrix>(items.items[i])); });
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
            const auto partOf = [i] { return itemPart(i); };
            judgedAt(partOf, [&] { list.push_back(stored::partFrom<Matrix>(std::move(items.items[i]))); });
            items.items[i] = Value();
        }
        return list;
    }
};

/// A matrix field of a record that a model may hold a great many of, such as the node set of each class,
/// which costs what it holds: a pointer, and, unless it is the kind's empty matrix, one block of its shape
/// and numbers, as an item of a MatrixListOf. An arma::mat costs 192 bytes whatever it holds, so a node set
/// of eight of them cost 1.5 kB with no node at all, where its file holds a few bytes of each.
///
/// It is read through `*` or `->`: `*` gives a `ReadOnlyItem`, a matrix that shows these numbers, as an item
/// of a list does, valid until this is assigned or destroyed; a matrix initialised from it is a copy of its
/// own. It is changed by assigning it a matrix or an expression, or through `change`.
template <class Matrix>
class Compact {
public:
    Compact() = default;
    Compact(const Matrix& matrix) : block_(matrix_blocks::blockOf(matrix)) {}
    Compact(const Compact& other) : block_(matrix_blocks::blockOf<Matrix>(*other)) {}
    Compact& operator=(const Compact& other) {
        if (this != &other) block_ = matrix_blocks::blockOf<Matrix>(*other);
        return *this;
    }
    Compact(Compact&&) noexcept = default;
    Compact& operator=(Compact&&) noexcept = default;
    ~Compact() = default;

    /// Holds a copy of what `matrix`, a matrix or an expression, gives.
    template <class Expression>
    requires(!std::same_as<std::remove_cvref_t<Expression>, Compact>) &&
        std::constructible_from<Matrix, const Expression&> Compact& operator=(const Expression& matrix) {
        if constexpr (std::is_base_of_v<Matrix, Expression>) {
            block_ = matrix_blocks::blockOf<Matrix>(matrix);
        } else {
            block_ = matrix_blocks::blockOf(Matrix(matrix));
        }
        return *this;
    }

    const ReadOnlyItem<Matrix> operator*() const {
        return matrix_blocks::viewOf<Matrix, ReadOnlyItem<Matrix>>(block_.get());
    }
    /// The view of `*`, for as long as the expression that reads through it.
    struct Shown {
        ReadOnlyItem<Matrix> matrix;
        const Matrix* operator->() const { return &matrix; }
    };
    Shown operator->() const { return Shown{**this}; }

    /// Hands `change` a copy of the matrix to change, and then holds what it left.
    template <class Change>
    void change(Change&& change) {
        Matrix own = **this;
        std::forward<Change>(change)(own);
        block_ = matrix_blocks::blockOf(own);
    }

private:
    matrix_blocks::Block block_;
};

template <class Matrix>
struct Stored<Compact<Matrix>> {
    static Wanted wanted() { return stored::wanted<Matrix>(); }
    static Outline outline(const Compact<Matrix>& matrix) {
        return {Outline::Holds::Numbers, matrix->n_rows, matrix->n_cols};
    }
    static Value write(const Compact<Matrix>& matrix) { return toValue<Matrix>(*matrix); }
    // The empty matrix reads as the kind's empty matrix, which holds no block.
    static Compact<Matrix> read(const Value& value) {
        return value.isEmptyMatrix() ? Compact<Matrix>() : stored::partFrom<Matrix>(value);
    }
    static Compact<Matrix> read(Value&& value) {
        return value.isEmptyMatrix() ? Compact<Matrix>() : stored::partFrom<Matrix>(std::move(value));
    }
};

}  // namespace brevak
