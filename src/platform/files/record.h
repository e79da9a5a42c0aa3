#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/files/judge.h"
#include "platform/files/value.h"
#include "platform/files/wanted.h"
#include "platform/numeric/refusal.h"

// Typed records to and from Values. A record lists its fields once, in the order of the file:
//
//     static void fields(auto& self, auto&& field) {
//         field("nin", self.nin);
//         field("w", self.w, SizedBy{"nin", 1});
//     }
//
// A field may be a number (also bool, an integer or an enum), a std::string, a matrix or vector, another
// record, a std::vector of records (a 1 x n record array), a std::vector of anything else (a 1 x n list), a
// std::optional (left out when absent) or a Value. For any other form, specialise Stored. A field whose
// dimensions follow from whole numbers before it says so, and a reader refuses other dimensions from the
// array's header, before its content is read. A field whose numbers are all finite says so too, after its
// sizes (`onlyFinite`, wanted.h), and a reader refuses one that holds another once every header has been
// judged.
//
// What a type reads is also told as a Wanted, so that a file reader refuses a misfit before it reads its
// content: a Stored may give it as `static Wanted wanted()`, and one that does not takes anything. Reading
// judges first what the headers tell, field by field in the order of the file (judge.h), and then converts
// the content in the order of the type.

namespace brevak {

/// How a type is stored: `static Value write(const T&)` and `static T read(const Value&)`.
template <class T>
struct Stored;

template <class T>
Value toValue(const T& item) {
    return Stored<T>::write(item);
}

namespace stored {

/// What a T reads: what fromValue refuses from a value's kind and shape.
template <class T>
const Wanted& wanted() {
    static const Wanted wanted = [] {
        if constexpr (requires { Stored<T>::wanted(); }) {
            return Stored<T>::wanted();
        } else {
            return Wanted::Anything;
        }
    }();
    return wanted;
}

}  // namespace stored

/// Throws Misfit, naming the field, when `value` has another kind or shape or lacks a field. Extra fields
/// are ignored.
template <class T>
T fromValue(const Value& value) {
    judgeValue(stored::wanted<T>(), value);
    return Stored<T>::read(value);
}

/// The same, taking the content of `value` where its type can, so that a large matrix or text is not copied:
/// a model costs what it holds once, not twice.
template <class T>
T fromValue(Value&& value) {
    judgeValue(stored::wanted<T>(), value);
    return Stored<T>::read(std::move(value));
}

/// The same of a value whose every array a reader has judged already, from its header, against what a T
/// reads (readMatVariable with stored::wanted<T>()): only its numbers are judged still, as no header tells
/// them, so that a model of a million records is not judged twice over.
template <class T>
T fromJudgedValue(Value&& value) {
    judgeNumbers(stored::wanted<T>(), value);
    return Stored<T>::read(std::move(value));
}

namespace stored {

/// Converts a part of a value that fromValue has judged already, with the whole.
template <class T>
T partFrom(const Value& value) {
    return Stored<T>::read(value);
}

/// The same, taking its content where the Stored of T reads a Value&&, and copying it otherwise.
template <class T>
T partFrom(Value&& value) {
    return Stored<T>::read(std::move(value));
}

}  // namespace stored

namespace stored {

struct AnyField {
    void operator()(const char*, auto&, auto&&...) const {}
};

template <class T>
concept TypedRecord = requires(T& record) {
    T::fields(record, AnyField{});
};

template <class T>
constexpr bool isOptional = false;
template <class T>
constexpr bool isOptional<std::optional<T>> = true;

template <class T>
constexpr bool isVector = false;
template <class T>
constexpr bool isVector<std::vector<T>> = true;

// Each of these throws Misfit.
/// The numbers of a matrix or a logical matrix, where they lie.
MatrixView matrixIn(const Value& value);
double numberIn(const Value& value);
double wholeNumberIn(const Value& value, double lowest, double highest);
/// A column, or with `row` a row, as our files write it; a single number or an empty matrix may stand for
/// either. The other orientation is refused: it is not the model that was saved.
arma::vec vectorIn(const Value& value, bool row = false);
const Record& recordsIn(const Value& value);
const Record& singleRecordIn(const Value& value);
const List& listIn(const Value& value);
/// Where the fields that a typed record reads lie among those of a record array: found by name in its first
/// element, and kept for the others, which hold their fields in the same places. A record array of a million
/// elements is converted without looking up a name in each.
class FieldPlaces {
public:
    /// The field `name` of element `element`, the `field`-th (from 0) that the typed record reads, as the
    /// record reads its fields in the same order in each element; null when it is not there.
    const Value* find(const Record& records, arma::uword element, std::size_t field, const char* name) {
        if (field == places_.size()) {
            const auto found = std::ranges::find(records.names, std::string_view(name));
            places_.push_back(found == records.names.end()
                                  ? absent
                                  : static_cast<std::size_t>(found - records.names.begin()));
        }
        const std::size_t place = places_[field];
        if (place == absent || element >= records.rows * records.columns) return nullptr;
        return &records.values.at(element * records.names.size() + place);
    }
    Value* find(Record& records, arma::uword element, std::size_t field, const char* name) {
        return const_cast<Value*>(find(std::as_const(records), element, field, name));
    }

private:
    static constexpr std::size_t absent = SIZE_MAX;
    std::vector<std::size_t> places_;
};

/// Passes the field `found` (null when absent) to `convert`, and adds its name to a Misfit. Does nothing for
/// an absent optional field.
template <class Found, class Convert>
void convertField(Found* found, const char* name, bool optional, const Convert& convert) {
    if (!found) {
        if (optional) return;
        throw missingField(name);
    }
    try {
        convert(*found);
    } catch (const Misfit& misfit) {
        throw withinField(name, misfit);
    }
}
/// The content of a matrix that is not empty, taken where it is one, which leaves the empty matrix; nothing
/// for a logical one.
std::optional<arma::mat> takenMatrix(Value& value);
/// The content of a matrix of one column (arma::vec) or one row (arma::rowvec), taken where it is one.
template <class Vector>
std::optional<Vector> takenVector(Value& value) {
    {
        const MatrixView matrix = std::as_const(value).as<arma::mat>();
        if (!matrix || matrix->is_empty() || (Vector::is_col ? matrix->n_cols : matrix->n_rows) != 1)
            return std::nullopt;
    }
    arma::mat matrix = value.takeMatrix();
    Vector vector;
    vector.steal_mem(matrix);
    return vector;
}

/// What the options of a field declare: its sizes, a SizedBy, and whether it is `Finite`.
template <class... Options>
constexpr bool sizedAmong = (std::is_same_v<std::remove_cvref_t<Options>, SizedBy> || ...);
template <class... Options>
constexpr bool finiteAmong = (std::is_same_v<std::remove_cvref_t<Options>, Finite> || ...);
template <class... Options>
std::optional<SizedBy> sizesAmong(const Options&... options) {
    std::optional<SizedBy> sized;
    (
        [&] {
            if constexpr (std::is_same_v<Options, SizedBy>) sized = options;
        }(),
        ...);
    return sized;
}

/// Joins single records into a 1 x n array. A field that an element lacks is empty there.
Record recordArray(std::vector<Record> elements);

template <TypedRecord T>
Record writeRecord(const T& item) {
    Record record;
    T::fields(item, [&]<class Field>(const char* name, const Field& field, const auto&... /*sized*/) {
        if constexpr (isOptional<Field>) {
            if (!field) return;
        }
        record.add(name, toValue(field));
    });
    return record;
}

/// Throws std::logic_error unless every matrix field, and every field that takes anything, is bounded by
/// sizes, and the sizes of each field are
/// whole numbers, or dimensions of other fields, that are always there. A size that the record does not hold
/// is one of a record around it.
void requireBounds(const Wanted& record);

template <TypedRecord T>
Wanted recordWanted(Wanted::Shape shape) {
    Wanted wanted{.kind = Wanted::Kind::Records, .shape = shape};
    T item{};
    T::fields(item, [&]<class Field, class... Options>(const char* name, Field&, const Options&... options) {
        static_assert(((std::is_same_v<Options, SizedBy> || std::is_same_v<Options, Finite>)&&...),
                      "a field's options are its SizedBy and `onlyFinite`");
        wanted.fields.push_back({name, stored::wanted<Field>(), isOptional<Field>});
        if constexpr (sizedAmong<Options...>) wanted.fields.back().sized = sizesAmong(options...);
        wanted.fields.back().finite = finiteAmong<Options...>;
    });
    requireBounds(wanted);
    return wanted;
}

/// How a typed field looks as a stored value.
template <class Field>
Outline outlineOfField(const Field& field) {
    if constexpr (isOptional<Field>) {
        return outlineOfField(*field);
    } else if constexpr (std::is_base_of_v<arma::Mat<double>, Field>) {
        return {Outline::Holds::Numbers, field.n_rows, field.n_cols};
    } else if constexpr (requires { Stored<Field>::outline(field); }) {
        return Stored<Field>::outline(field);
    } else if constexpr (isVector<Field>) {
        // As its writer makes it, a row of items, without making a copy of every item first.
        const auto holds =
            TypedRecord<typename Field::value_type> ? Outline::Holds::Records : Outline::Holds::List;
        return {holds, field.empty() ? 0U : 1U, field.size()};
    } else {
        return outlineOf(toValue(field));
    }
}

/// Throws the Misfit of the first field of `record` whose dimensions are not those that its sizes give, as a
/// reader refuses it from a file.
template <TypedRecord T>
void checkSizes(const T& record) {
    const auto present = []<class Field>(const Field& field) {
        if constexpr (isOptional<Field>) {
            return field.has_value();
        } else {
            return true;
        }
    };
    std::vector<std::string_view> names;
    T::fields(record, [&](const char* name, const auto& field, const auto&... /*sized*/) {
        if (present(field)) names.emplace_back(name);
    });
    FieldJudge judge(
        stored::wanted<T>(), names.size(), [&](std::size_t i) { return names[i]; }, 1);
    judge.nextElement();
    std::size_t i = 0;
    T::fields(record, [&]<class... Options>(const char*, const auto& field, const Options&... /*options*/) {
        if (!present(field)) return;
        bool refused = false;
        if (sizedAmong<Options...> || judge.measures(i)) {
            judge.judge(i, outlineOfField(field));
            refused = judge.refused();
        }
        if (judge.sizes(i) && !refused) judge.take(i, toValue(field));
        ++i;
    });
    judge.endElement();
}

template <TypedRecord T>
std::optional<std::string> firstNotFinite(const T& record);

template <class T>
constexpr bool isRecordArray = false;
template <class T>
constexpr bool isRecordArray<std::vector<T>> = TypedRecord<T>;

/// Where within `part` a number lies that is not finite, as a file names it from `part` on: "" for the part
/// itself, "{3}" for an item of a list, "(2).r" for a field of an element of a record array. Of any number
/// when `all`, else of those of the fields that the records within it declare `onlyFinite`.
template <class Part>
std::optional<std::string> notFiniteWithin(const Part& part, bool all) {
    if constexpr (isOptional<Part>) {
        return part ? notFiniteWithin(*part, all) : std::nullopt;
    } else if constexpr (TypedRecord<Part>) {
        const std::optional<std::string> inner = firstNotFinite(part);
        return inner ? std::optional("." + *inner) : std::nullopt;
    } else if constexpr (std::is_arithmetic_v<Part>) {
        if (all && !std::isfinite(static_cast<double>(part))) return "";
    } else if constexpr (requires { part.is_finite(); }) {
        if (all && !part.is_finite()) return "";
    } else if constexpr (requires { (*part).is_finite(); }) {
        // A matrix held apart from its record, as a Compact is.
        if (all && !(*part).is_finite()) return "";
    } else if constexpr (isRecordArray<Part>) {
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (const std::optional<std::string> inner = firstNotFinite(part[i]))
                return "(" + std::to_string(i + 1) + ")." + *inner;
        }
    } else if constexpr (requires {
                             part.size();
                             part[0];
                         }) {
        for (std::size_t i = 0; all && i < part.size(); ++i) {
            if (const std::optional<std::string> inner = notFiniteWithin(part[i], true))
                return "{" + std::to_string(i + 1) + "}" + *inner;
        }
    }
    return std::nullopt;
}

/// The first field of `record`, or item or record within it, that holds a number that is not finite where its
/// field is declared `onlyFinite`, named as a file names it ("P{14}", "w(2).r"); nothing when there is none,
/// as a reader takes the record.
template <TypedRecord T>
std::optional<std::string> firstNotFinite(const T& record) {
    std::optional<std::string> found;
    T::fields(
        record, [&]<class Field, class... Options>(const char* name, const Field& field, const Options&...) {
            if (found) return;
            if (const std::optional<std::string> inner = notFiniteWithin(field, finiteAmong<Options...>))
                found = name + *inner;
        });
    return found;
}

template <TypedRecord T>
bool holdsFinite(const T& record) {
    return !firstNotFinite(record);
}

/// Element `element` of `records`, whose fields `places` finds.
template <TypedRecord T>
T readRecord(const Record& records, arma::uword element, FieldPlaces& places) {
    T item{};
    std::size_t i = 0;
    T::fields(item, [&]<class Field>(const char* name, Field& field, const auto&... /*sized*/) {
        convertField(places.find(records, element, i++, name), name, isOptional<Field>,
                     [&](const Value& value) { field = partFrom<Field>(value); });
    });
    return item;
}

/// The same, taking the content of each field.
template <TypedRecord T>
T takeRecord(Record& records, arma::uword element, FieldPlaces& places) {
    T item{};
    std::size_t i = 0;
    T::fields(item, [&]<class Field>(const char* name, Field& field, const auto&... /*sized*/) {
        convertField(places.find(records, element, i++, name), name, isOptional<Field>,
                     [&](Value& value) { field = partFrom<Field>(std::move(value)); });
    });
    return item;
}

}  // namespace stored

template <>
struct Stored<Value> {
    static Wanted wanted() { return Wanted::Anything; }
    static Value write(const Value& value) { return value; }
    static Value read(const Value& value) { return value; }
    static Value read(Value&& value) { return std::move(value); }
};

template <>
struct Stored<double> {
    static Wanted wanted() { return {.kind = Wanted::Kind::Numbers, .shape = Wanted::Shape::Single}; }
    static Value write(double number) { return arma::mat(1, 1, arma::fill::value(number)); }
    static double read(const Value& value) { return stored::numberIn(value); }
};

template <std::integral T>
struct Stored<T> {
    static Wanted wanted() { return stored::wanted<double>(); }
    static Value write(T number) { return toValue(static_cast<double>(number)); }
    static T read(const Value& value) {
        using Limits = std::numeric_limits<T>;
        return static_cast<T>(stored::wholeNumberIn(value, static_cast<double>(Limits::lowest()),
                                                    static_cast<double>(Limits::max())));
    }
};

/// An enum is stored as its number; whoever loads it checks that the number is a known one.
template <class T>
requires std::is_enum_v<T>
struct Stored<T> {
    static Wanted wanted() { return stored::wanted<double>(); }
    static Value write(T code) { return toValue(static_cast<std::underlying_type_t<T>>(code)); }
    static T read(const Value& value) { return T{stored::partFrom<std::underlying_type_t<T>>(value)}; }
};

template <>
struct Stored<std::string> {
    static Wanted wanted() { return {.kind = Wanted::Kind::Text, .orEmpty = true, .most = mostCharacters}; }
    static Value write(const std::string& text) { return text; }
    static std::string read(const Value& value);
    static std::string read(Value&& value) {
        std::string* text = value.as<std::string>();
        return text ? std::move(*text) : read(std::as_const(value));
    }
};

template <>
struct Stored<arma::mat> {
    static Wanted wanted() { return {.kind = Wanted::Kind::Numbers}; }
    static Value write(const arma::mat& matrix) { return matrix; }
    static arma::mat read(const Value& value) {
        if (value.isEmptyMatrix()) return {};
        return *stored::matrixIn(value);
    }
    static arma::mat read(Value&& value) {
        std::optional<arma::mat> matrix = stored::takenMatrix(value);
        return matrix ? std::move(*matrix) : read(std::as_const(value));
    }
};

template <>
struct Stored<arma::vec> {
    static Wanted wanted() { return {.kind = Wanted::Kind::Numbers, .shape = Wanted::Shape::Column}; }
    static Value write(const arma::vec& column) { return arma::mat(column); }
    static arma::vec read(const Value& value) {
        if (value.isEmptyMatrix()) return {};
        return stored::vectorIn(value);
    }
    static arma::vec read(Value&& value) {
        std::optional<arma::vec> column = stored::takenVector<arma::vec>(value);
        return column ? std::move(*column) : read(std::as_const(value));
    }
};

template <>
struct Stored<arma::rowvec> {
    static Wanted wanted() { return {.kind = Wanted::Kind::Numbers, .shape = Wanted::Shape::Row}; }
    static Value write(const arma::rowvec& row) { return arma::mat(row); }
    static arma::rowvec read(const Value& value) {
        if (value.isEmptyMatrix()) return {};
        return stored::vectorIn(value, true).t();
    }
    static arma::rowvec read(Value&& value) {
        std::optional<arma::rowvec> row = stored::takenVector<arma::rowvec>(value);
        return row ? std::move(*row) : read(std::as_const(value));
    }
};

/// On its own, an absent value is the empty matrix. That also reads as absent, unless it is a valid T.
template <class T>
struct Stored<std::optional<T>> {
    static Wanted wanted() {
        Wanted wanted = stored::wanted<T>();
        wanted.orEmpty = wanted.orEmpty || std::is_scalar_v<T> || stored::TypedRecord<T>;
        return wanted;
    }
    static Value write(const std::optional<T>& item) { return item ? toValue(*item) : Value{}; }
    static std::optional<T> read(const Value& value) {
        if ((std::is_scalar_v<T> || stored::TypedRecord<T>)&&value.empty()) return std::nullopt;
        return stored::partFrom<T>(value);
    }
    static std::optional<T> read(Value&& value) {
        if ((std::is_scalar_v<T> || stored::TypedRecord<T>)&&value.empty()) return std::nullopt;
        return stored::partFrom<T>(std::move(value));
    }
};

template <stored::TypedRecord T>
struct Stored<T> {
    static Wanted wanted() { return stored::recordWanted<T>(Wanted::Shape::Single); }
    static Value write(const T& item) { return stored::writeRecord(item); }
    static T read(const Value& value) {
        stored::FieldPlaces places;
        return stored::readRecord<T>(stored::singleRecordIn(value), 0, places);
    }
    static T read(Value&& value) {
        stored::singleRecordIn(value);
        stored::FieldPlaces places;
        return stored::takeRecord<T>(value.get<Record>(), 0, places);
    }
};

template <class T>
struct Stored<std::vector<T>> {
    static Wanted wanted() {
        Wanted wanted{.kind = Wanted::Kind::List, .items = {stored::wanted<T>()}};
        if constexpr (stored::TypedRecord<T>) wanted = stored::recordWanted<T>(Wanted::Shape::Any);
        wanted.orEmpty = true;
        wanted.most = mostItems;
        return wanted;
    }
    static Value write(const std::vector<T>& items) {
        if constexpr (stored::TypedRecord<T>) {
            std::vector<Record> elements;
            elements.reserve(items.size());
            for (const T& item : items) elements.push_back(stored::writeRecord(item));
            return stored::recordArray(std::move(elements));
        } else {
            List list{.rows = items.empty() ? 0U : 1U, .columns = items.size()};
            list.items.reserve(items.size());
            for (const T& item : items) list.items.push_back(toValue(item));
            return list;
        }
    }

    // Each reserves what the value holds, which its reading has paid for: a vector that grows moves its items
    // as it does, and copies those, such as a typed record of matrices, whose move may throw, so that a node
    // set of a million nodes would be held twice over.
    static std::vector<T> read(const Value& value) {
        std::vector<T> items;
        if (value.empty()) return items;
        if constexpr (stored::TypedRecord<T>) {
            const Record& records = stored::recordsIn(value);
            items.reserve(records.rows * records.columns);
            stored::FieldPlaces places;
            for (arma::uword i = 0; i < records.rows * records.columns; ++i) {
                const auto partOf = [i] { return elementPart(i); };
                judgedAt(partOf, [&] { items.push_back(stored::readRecord<T>(records, i, places)); });
            }
        } else {
            const List& list = stored::listIn(value);
            items.reserve(list.items.size());
            for (std::size_t i = 0; i < list.items.size(); ++i)
                judgedAt([i] { return itemPart(i); },
                         [&] { items.push_back(stored::partFrom<T>(list.items[i])); });
        }
        return items;
    }
    static std::vector<T> read(Value&& value) {
        std::vector<T> items;
        if (value.empty()) return items;
        if constexpr (stored::TypedRecord<T>) {
            stored::recordsIn(value);
            Record& records = value.get<Record>();
            items.reserve(records.rows * records.columns);
            stored::FieldPlaces places;
            for (arma::uword i = 0; i < records.rows * records.columns; ++i) {
                const auto partOf = [i] { return elementPart(i); };
                judgedAt(partOf, [&] { items.push_back(stored::takeRecord<T>(records, i, places)); });
            }
        } else {
            stored::listIn(value);
            List& list = value.get<List>();
            items.reserve(list.items.size());
            for (std::size_t i = 0; i < list.items.size(); ++i)
                judgedAt([i] { return itemPart(i); },
                         [&] { items.push_back(stored::partFrom<T>(std::move(list.items[i]))); });
        }
        return items;
    }
};

}  // namespace brevak
