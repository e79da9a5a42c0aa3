#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brevak {

/// What a reader takes of a stored value, as far as the header of its array tells: its kind, its shape and,
/// of a record, its fields. A MAT-file reader checks every array against it before the array's content is
/// read or built, and refuses what converting the whole value would refuse, with the same Misfit.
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
    /// Of records: the fields read, in the order of their type. Others are passed over unread, unless
    /// `otherFields`.
    std::vector<Field> fields;
    bool otherFields = false;
    /// Of a list: what each item is; empty for anything.
    std::vector<Wanted> items;

    static const Wanted Anything;
    static const Wanted NumericMatrix;  ///< as Kind::Data
    static const Wanted SingleRecord;   ///< of any fields, or an empty value of any kind
};

struct Wanted::Field {
    std::string name;
    Wanted wanted;
    bool optional = false;  ///< may be absent
};

}  // namespace brevak
