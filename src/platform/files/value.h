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

/// What a MAT or XML file holds. Computation never sees one: record.h converts to and from typed records.
///
/// A value is a matrix, a logical matrix, a text, a record array or a list. It costs what it holds: its
/// content lives in a box of its own kind, and the empty matrix (the default, and every empty item of a list
/// or field of a record as a file gives it) has no box at all. So a list of a million empty items costs
/// 16 bytes an item, as its file costs 8.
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
        kind_ = indexOf<Kind>();
        if constexpr (std::is_base_of_v<arma::mat, std::remove_cvref_t<Content>>) {
            if (content.n_rows == 0 && content.n_cols == 0) return;
        }
        content_ = new Kind(std::forward<Content>(content));
        if constexpr (std::same_as<Kind, arma::mat>) dropEmptyMatrix();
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
    ~Value() { release(); }

    /// The content if it is of this kind, or null.
    template <class Kind>
    const Kind* as() const noexcept {
        if (kind_ != indexOf<Kind>()) return nullptr;
        if constexpr (std::same_as<Kind, arma::mat>) {
            if (!content_) return &emptyMatrix();
        }
        return static_cast<const Kind*>(content_);
    }
    /// The same, to change. An empty matrix gets a box of its own here.
    template <class Kind>
    Kind* as() {
        if (kind_ != indexOf<Kind>()) return nullptr;
        if constexpr (std::same_as<Kind, arma::mat>) {
            if (!content_) content_ = new arma::mat;
        }
        return static_cast<Kind*>(content_);
    }
    /// The content, which must be of this kind: throws std::logic_error otherwise.
    template <class Kind>
    const Kind& get() const {
        if (const Kind* content = as<Kind>()) return *content;
        wrongKind();
    }
    template <class Kind>
    Kind& get() {
        if (Kind* content = as<Kind>()) return *content;
        wrongKind();
    }

    /// Calls `visitor` with the content, whatever its kind.
    template <class Visitor>
    decltype(auto) visit(Visitor&& visitor) const {
        switch (kind_) {
            case indexOf<Logical>(): return std::forward<Visitor>(visitor)(*as<Logical>());
            case indexOf<std::string>(): return std::forward<Visitor>(visitor)(*as<std::string>());
            case indexOf<Record>(): return std::forward<Visitor>(visitor)(*as<Record>());
            case indexOf<List>(): return std::forward<Visitor>(visitor)(*as<List>());
            default: return std::forward<Visitor>(visitor)(*as<arma::mat>());
        }
    }

    /// Whether a dimension is 0. The default Value is the empty matrix.
    bool empty() const;

private:
    template <class Kind>
    static constexpr std::uint8_t indexOf() {
        if constexpr (std::same_as<Kind, arma::mat>) return 0;
        if constexpr (std::same_as<Kind, Logical>) return 1;
        if constexpr (std::same_as<Kind, std::string>) return 2;
        if constexpr (std::same_as<Kind, Record>) return 3;
        if constexpr (std::same_as<Kind, List>) return 4;
    }

    static const arma::mat& emptyMatrix() noexcept;
    /// Frees the box of a 0 x 0 matrix, which the empty matrix stands for without one.
    void dropEmptyMatrix() noexcept;
    void release() noexcept;
    [[noreturn]] void wrongKind() const;

    std::uint8_t kind_ = 0;    ///< the index of the content's kind
    void* content_ = nullptr;  ///< the box of that kind; null for the empty matrix
};

}  // namespace brevak
