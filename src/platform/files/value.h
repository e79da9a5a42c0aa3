#pragma once

#include <armadillo>
#include <string>
#include <string_view>
#include <variant>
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

/// What a MAT or XML file holds. Computation never sees one: record.h converts to and from typed records.
class Value : public std::variant<arma::mat, Logical, std::string, Record, List> {
public:
    using variant::variant;
    Value() = default;
    Value(const Value&) = default;
    Value& operator=(const Value&) = default;
    // A matrix of its own memory moves without allocating, so a vector of values that grows moves them,
    // never copies.
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    ~Value() = default;

    /// The content if it is of this kind, or null.
    template <class Kind>
    const Kind* as() const {
        return std::get_if<Kind>(this);
    }

    /// Whether a dimension is 0. The default Value is the empty matrix.
    bool empty() const;
};

}  // namespace brevak
