#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/numeric/refusal.h"

namespace brevak {

/// A stored value that is not of the kind or shape expected.
class Misfit : public Refusal {
public:
    using Refusal::Refusal;
};

/// A dimension of an array that follows from whole numbers before it in the same record: the product of the
/// fields named, plus a number, or at most that. Or any dimension at all.
class Size {
public:
    Size(std::uint64_t number) : added_(number) {}
    Size(const char* field) : factors_{field} {}
    static Size any();
    /// For a dimension that some runs of a record's writers leave smaller than that, and none larger.
    static Size atMost(Size size);

    /// Of named sizes.
    friend Size operator*(Size size, const Size& factor);
    friend Size operator+(Size size, std::uint64_t more);

    bool isAny() const { return any_; }
    bool isBound() const { return bound_; }
    bool fits(std::uint64_t dimension, std::uint64_t sized) const {
        return any_ || dimension == sized || (bound_ && dimension < sized);
    }
    const std::vector<std::string>& factors() const { return factors_; }
    /// Given the sizes that the factors name, in their order.
    std::uint64_t of(const std::vector<std::uint64_t>& sizes) const;

private:
    std::vector<std::string> factors_;
    std::uint64_t added_ = 0;
    bool any_ = false;
    bool bound_ = false;
};

/// The dimensions of an array that follow from the sizes before it.
struct SizedBy {
    Size rows;
    Size columns;
    bool orEmpty = false;  ///< or none at all
};

/// What a reader takes of a stored value, as far as the header of its array tells: its kind, its shape and,
/// of a record, its fields. A MAT-file reader checks every array against it before the array's content is
/// read or built, and refuses what converting the whole value would refuse, with the same Misfit
/// (platform/files/judge.h).
struct Wanted {
    enum class Kind {
        Anything,
        Data,     ///< the first variable of a data file: numbers of any class, or logical; else a Refusal
        Numbers,  ///< of any class, or logical
        Text,     ///< of one row
        Records,
        List,
    };
    /// Of numbers, or of records: how many, and for numbers which way they lie when there are several.
    enum class Shape { Any, Single, Column, Row };
    struct Field;

    Kind kind = Kind::Anything;
    Shape shape = Shape::Any;
    bool orEmpty = false;  ///< an empty value of any kind is taken, as none
    /// Of records: the fields read, in the order of their type. Others are passed over unread.
    std::vector<Field> fields;
    /// Of a list: what each item is; empty for anything.
    std::vector<Wanted> items;

    /// What each item of a list is.
    const Wanted& item() const;

    static const Wanted Anything;
    static const Wanted NumericMatrix;  ///< as Kind::Data
};

struct Wanted::Field {
    std::string name;
    Wanted wanted;
    bool optional = false;  ///< may be absent
    /// Dimensions that follow from whole numbers among the fields before it, which may not be optional.
    std::optional<SizedBy> sized;
};

}  // namespace brevak
