#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/numeric/refusal.h"

namespace brevak {

class FieldJudge;

/// A stored value that is not of the kind or shape expected. It names where the value lies as a path from the
/// value read, as a file would address it: fields by their names, the elements of a record array and the
/// items of a list counted from 1, as in `w(2).exc{1}`.
class Misfit : public Refusal {
public:
    /// A fault of the value judged, which its place goes before: "in w(2).rn, a single number is expected".
    explicit Misfit(const std::string& fault) : Misfit(fault, {}, false) {}
    explicit Misfit(const char* fault) : Misfit(std::string(fault)) {}
    /// A fault told with the value as its subject: "the field EX has 301 rows", or "P{17} is 2 x 2" of an
    /// item.
    static Misfit ofValue(std::string fault) { return {std::move(fault), {}, true}; }

    /// The same misfit of a value within `part` of the one around it: a field's name, "(2)" for the second
    /// element of a record array, "{17}" for the 17th item of a list.
    Misfit within(std::string_view part) const;

    /// Of a misfit that blames a size of a record around the one judged: the judge of that record. The
    /// misfit tells itself where, within that record, the fields lie that the size gives, so the records
    /// in between do not say that it lies within them.
    const FieldJudge* heldBy = nullptr;
    /// Of a misfit that blames a size: that size.
    std::string blames;

private:
    Misfit(std::string fault, std::string place, bool subject);

    std::string fault_;
    std::string place_;  ///< empty for the value judged
    bool subject_;       ///< the place is the subject of the fault
};

/// The part of a path that addresses element or item `index` (from 0) of a record array, or of a list.
std::string elementPart(std::uint64_t index);
std::string itemPart(std::uint64_t index);

/// Refuses a stored value, with `fault`, unless what it holds `holds`.
inline void requireFit(bool holds, const char* fault) {
    if (!holds) throw Misfit(fault);
}

/// Refuses `numbers`, which a misfit calls `named` (such as "the field w"), unless every one is finite.
template <class Numbers>
void requireFinite(const Numbers& numbers, std::string_view named) {
    if (!numbers.is_finite()) throw Misfit(std::string(named) + " holds a number that is not finite");
}

/// Declares of a field of a record that every number within it is finite, in each of its items too, as
/// every writer of the record leaves it: `field("P", self.P, SizedBy{...}, onlyFinite)`. A reader refuses one
/// that holds NaN or Inf, naming the field and the item. A field that some run writes NaN or Inf into, such
/// as an error measure of a single sample, leaves it out.
struct Finite {};
inline constexpr Finite onlyFinite{};

/// A record that lacks a field that is read, or a file that lacks the variable: what a model of another kind
/// gives, which its reader may name instead.
class MissingPart : public Misfit {
public:
    using Misfit::Misfit;
};

/// A dimension of an array that follows from whole numbers in the same record, or in a record around it: a
/// sum of products of fields named and of numbers, such as Ine * MF or Nd + TrainSap + 1. A factor may also
/// be a dimension of another field of the record (`rowsOf`, `columnsOf`), as its header gives it. The
/// dimension is that or, for one that is `atMost`, at most that.
class Size {
public:
    Size(std::uint64_t number) : terms_{{number, {}}} {}
    Size(const char* field) : terms_{{1, {field}}}, factors_{field} {}
    static Size rowsOf(const char* field);
    static Size columnsOf(const char* field);
    /// Any dimension at all: only for a dimension of the data themselves, which nothing in the record counts,
    /// or one that the other dimension and the kind of the value bound already, such as the width of each
    /// line of a text of several rows.
    static Size any();
    /// For a dimension that some runs of a record's writers leave smaller than that, and none larger.
    static Size atMost(Size size);

    friend Size operator*(Size size, const Size& factor);
    friend Size operator+(Size size, const Size& more);

    bool isAny() const { return any_; }
    bool isBound() const { return bound_; }
    /// Whether it follows from dimensions of other fields alone, with no count in it, and at most a number
    /// added: then nothing tells whether the dimension or those fields are wrong where they do not agree.
    bool measuresOnly() const;
    /// The one field or dimension that the size is, or is at most; empty for any other size.
    std::string single() const;
    /// The names of the fields and of the dimensions that it takes, each once.
    const std::vector<std::string>& factors() const { return factors_; }
    /// Given the size that each factor names; beyond any dimension that a file can hold, it stays as large
    /// as it can be.
    std::uint64_t of(const std::function<std::uint64_t(const std::string&)>& sizeOf) const;

private:
    struct Term {
        std::uint64_t coefficient;
        std::vector<std::string> factors;
    };
    /// Gathers `factors_` from the terms.
    void noteFactors();

    std::vector<Term> terms_;
    /// Of the terms, each once: a judge asks for them at every field of every element that it judges.
    std::vector<std::string> factors_;
    bool any_ = false;
    bool bound_ = false;
};

/// The dimensions of an array that follow from sizes in its record. A list or a record array may also bound
/// each of its items. A text is one row of its characters; one that no sizes bound is held to Wanted::most.
struct SizedBy {
    Size rows;
    Size columns;
    bool orEmpty = false;            ///< or none at all
    bool eitherWay = false;          ///< or the other way round, columns by rows
    std::vector<SizedBy> each = {};  ///< of a list: none, or the dimensions of every item
    /// Of columns that follow from other fields' dimensions alone: a field whose values add up to them too.
    /// It bounds nothing, but tells which is wrong where the columns and those dimensions disagree.
    std::string columnsSum = {};

    const SizedBy* item() const { return each.empty() ? nullptr : &each.front(); }
};

/// Dimensions that sizes have given: what an array may be, and the bound that it breaks otherwise.
struct Bound {
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    bool rowsAtMost = false;
    bool columnsAtMost = false;
    bool orEmpty = false;
    bool eitherWay = false;

    bool rowsFit(std::uint64_t rowCount) const { return within(rowCount, rows, rowsAtMost); }
    bool columnsFit(std::uint64_t columnCount) const { return within(columnCount, columns, columnsAtMost); }
    bool fits(std::uint64_t rowCount, std::uint64_t columnCount) const;
    bool operator==(const Bound&) const = default;

private:
    static bool within(std::uint64_t dimension, std::uint64_t bound, bool atMost) {
        return dimension == bound || (atMost && dimension < bound);
    }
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
    /// Of a text, the most characters; of a list or of records, the most items. 0 for no bound of its own.
    std::uint64_t most = 0;
    /// Of an item of a list, or of a field in a record's content: the dimensions that its sizes give.
    std::optional<Bound> bound;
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
    /// Dimensions that follow from whole numbers among the fields of the record or of a record around it,
    /// which may not be optional, or from the dimensions of its other fields.
    std::optional<SizedBy> sized;
    /// Every number that it holds, within its items too, is finite (`Finite`).
    bool finite = false;
};

}  // namespace brevak
