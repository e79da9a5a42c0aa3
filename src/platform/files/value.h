#pragma once

#include <armadillo>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace brevak {

class Value;

/// A matrix of 0 and 1 that files mark as logical.
struct Logical {
    arma::mat values;
};

/// A rows x columns array of records with the same fields; a single record is 1 x 1.
struct Record {
    std::vector<std::string> names;
    std::vector<Value> values;  ///< element by element in column order, each with its fields in order
    arma::uword rows = 1;
    arma::uword columns = 1;

    /// Appends a field to a single record.
    void add(std::string name, Value value);
    /// The field `name` of one element, or null.
    const Value* find(std::string_view name, arma::uword element = 0) const;
    Value* find(std::string_view name, arma::uword element = 0);
};

/// A rows x columns table of values of any kind.
struct List {
    std::vector<Value> items;  ///< in column order
    arma::uword rows = 0;
    arma::uword columns = 0;
};

namespace value_kinds {
// The kinds of a value. Only declared: overloading on them chooses the kind that a content converts to.
arma::mat kindFrom(arma::mat);
Logical kindFrom(Logical);
std::string kindFrom(std::string);
Record kindFrom(Record);
List kindFrom(List);
}  // namespace value_kinds

/// A matrix that a value holds, seen where it lies: valid while that value is neither changed nor destroyed.
/// Null where the value holds another kind. It points like a `const arma::mat*`.
class MatrixView {
public:
    /// Of a matrix that lies elsewhere, or of none.
    explicit MatrixView(const arma::mat* matrix) noexcept : matrix_(matrix) {}
    MatrixView(const MatrixView&) = delete;
    MatrixView& operator=(const MatrixView&) = delete;
    ~MatrixView() = default;

    const arma::mat& operator*() const noexcept { return *matrix_; }
    const arma::mat* operator->() const noexcept { return matrix_; }
    explicit operator bool() const noexcept { return matrix_ != nullptr; }

private:
    friend class Value;
    MatrixView() noexcept = default;
    MatrixView(double* numbers, arma::uword rows, arma::uword columns)
        : local_(numbers, rows, columns, /*copy_aux_mem=*/false, /*strict=*/true), matrix_(&local_) {}

    arma::mat local_;
    const arma::mat* matrix_ = nullptr;
};

/// What a MAT or XML file holds. Computation never sees one: record.h converts to and from typed records.
///
/// A value is a matrix, a logical matrix, a text, a record array or a list. It costs what it holds: its
/// content lives in a box of its own kind, and the empty matrix (the default, and every empty item of a list
/// or field of a record as a file gives it) has no box at all. A matrix of a few numbers, as small as a
/// matrix keeps within itself (an arma::mat of 192 bytes), lies in a block of its shape and numbers alone. So
/// a list of a million empty items costs 16 bytes an item, as its file costs 8, and one of a million 2 x 2
/// matrices 80 bytes an item, as its file costs 88.
class Value {
public:
    /// The empty matrix, which allocates nothing.
    Value() noexcept = default;
    /// Holds the kind that `content` converts to, as a variant would choose it.
    template <class Content>
    requires(!std::same_as<std::remove_cvref_t<Content>, Value>) && requires(Content&& content) {
        value_kinds::kindFrom(std::forward<Content>(content));
    }
    Value(Content&& content) {
        using Kind = decltype(value_kinds::kindFrom(std::forward<Content>(content)));
        if constexpr (std::same_as<Kind, arma::mat>) {
            if constexpr (std::is_base_of_v<arma::mat, std::remove_cvref_t<Content>>) {
                // One that shows numbers lying elsewhere keeps showing them: it lends them, never copies.
                if (content.n_elem <= mostInBlock && content.mem_state == 0) {
                    holdSmall(content);
                    return;
                }
            }
            holdMatrix(new arma::mat(std::forward<Content>(content)));
        } else {
            kind_ = indexOf<Kind>();
            content_ = new Kind(std::forward<Content>(content));
        }
    }
    Value(const Value& other);
    Value& operator=(const Value& other);
    // A value moves its box, never its content, so a vector of values that grows moves them, never copies.
    Value(Value&& other) noexcept
        : kind_(std::exchange(other.kind_, 0)), content_(std::exchange(other.content_, nullptr)) {}
    Value& operator=(Value&& other) noexcept {
        Value taken(std::move(other));
        std::swap(kind_, taken.kind_);
        std::swap(content_, taken.content_);
        return *this;
    }
    ~Value() {
        if (content_) release();  // an empty matrix, or a value moved from, holds nothing to free
    }

    /// The content if it is of this kind, or null. A matrix is seen through a MatrixView.
    template <class Kind>
    auto as() const noexcept {
        if constexpr (std::same_as<Kind, arma::mat>) {
            if (kind_ == smallMatrix) {
                auto* block = static_cast<double*>(content_);
                return MatrixView(block + blockFront, static_cast<arma::uword>(block[0]),
                                  static_cast<arma::uword>(block[1]));
            }
            if (kind_ != indexOf<arma::mat>()) return MatrixView();
            return MatrixView(content_ ? static_cast<const arma::mat*>(content_) : &emptyMatrix());
        } else {
            return kind_ == indexOf<Kind>() ? static_cast<const Kind*>(content_) : nullptr;
        }
    }
    /// The same, to change. A matrix gets a box of its own here, whatever it holds.
    template <class Kind>
    Kind* as() {
        if constexpr (std::same_as<Kind, arma::mat>) {
            if (kind_ == smallMatrix) boxSmall();
            if (kind_ != indexOf<arma::mat>()) return nullptr;
            if (!content_) content_ = new arma::mat;
        }
        if (kind_ != indexOf<Kind>()) return nullptr;
        return static_cast<Kind*>(content_);
    }
    /// The content, which must be of this kind: throws std::logic_error otherwise. A matrix comes as a matrix
    /// that shows the value's own numbers, valid as a MatrixView is; copy it to keep it.
    template <class Kind>
    std::conditional_t<std::same_as<Kind, arma::mat>, const arma::mat, const Kind&> get() const {
        if constexpr (std::same_as<Kind, arma::mat>) {
            const MatrixView matrix = as<arma::mat>();
            if (!matrix) wrongKind();
            return arma::mat(const_cast<double*>(matrix->memptr()), matrix->n_rows, matrix->n_cols,
                             /*copy_aux_mem=*/false, /*strict=*/true);
        } else {
            if (const Kind* content = as<Kind>()) return *content;
            wrongKind();
        }
    }
    template <class Kind>
    Kind& get() {
        if (Kind* content = as<Kind>()) return *content;
        wrongKind();
    }
    /// Takes a matrix out, leaving the empty matrix: a large one moves, a small one is copied. Throws
    /// std::logic_error for another kind.
    arma::mat takeMatrix();

    /// Calls `visitor` with the content, whatever its kind.
    template <class Visitor>
    decltype(auto) visit(Visitor&& visitor) const {
        switch (kind_) {
            case indexOf<Logical>(): return std::forward<Visitor>(visitor)(*as<Logical>());
            case indexOf<std::string>(): return std::forward<Visitor>(visitor)(*as<std::string>());
            case indexOf<Record>(): return std::forward<Visitor>(visitor)(*as<Record>());
            case indexOf<List>(): return std::forward<Visitor>(visitor)(*as<List>());
            default: {
                const MatrixView matrix = as<arma::mat>();
                return std::forward<Visitor>(visitor)(*matrix);
            }
        }
    }

    /// Whether a dimension is 0. The default Value is the empty matrix.
    bool empty() const;
    /// Whether it is the empty 0 x 0 matrix, which holds no box: the default value, and every empty item of a
    /// list or field of a record that a file gives. Asked without a look at any content, as a record array of
    /// a million elements asks it of each of their fields.
    bool isEmptyMatrix() const noexcept { return content_ == nullptr; }

private:
    /// A matrix of at most this many numbers is held in a block: an arma::mat keeps as many within itself.
    static constexpr arma::uword mostInBlock = 16;
    /// A block holds the rows and the columns, then the numbers in column order.
    static constexpr arma::uword blockFront = 2;
    /// The kind of a matrix held in a block.
    static constexpr std::uint8_t smallMatrix = 5;

    template <class Kind>
    static constexpr std::uint8_t indexOf() {
        if constexpr (std::same_as<Kind, arma::mat>) return 0;
        if constexpr (std::same_as<Kind, Logical>) return 1;
        if constexpr (std::same_as<Kind, std::string>) return 2;
        if constexpr (std::same_as<Kind, Record>) return 3;
        if constexpr (std::same_as<Kind, List>) return 4;
    }

    static const arma::mat& emptyMatrix() noexcept;
    /// Holds a matrix of at most mostInBlock numbers: nothing for 0 x 0, else a block.
    void holdSmall(const arma::mat& matrix);
    /// Holds the matrix of `box`, which it takes, or frees for a small one of its own numbers.
    void holdMatrix(arma::mat* box);
    /// Moves a small matrix from its block into a box.
    void boxSmall();
    void release() noexcept;
    [[noreturn]] void wrongKind() const;

    std::uint8_t kind_ = 0;    ///< the index of the content's kind
    void* content_ = nullptr;  ///< the box of that kind, or a small matrix's block; null for the empty matrix
};

}  // namespace brevak
