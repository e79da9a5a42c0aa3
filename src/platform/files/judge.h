#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/wanted.h"

// The one judge of stored values against what a reader wants, and the source of its Misfits. A MAT-file
// reader asks it about each array from its header, in the order of the file, before the content is read;
// converting a whole value asks it the same about the value's parts, in the same order, before anything is
// converted. So both refuse the same first fault, with the same text. A field whose dimensions follow from a
// size after it is judged from its outline when that size comes; both leave its content until the whole has
// been judged so, and then judge the whole again in plain order.

namespace brevak {

class Value;
class FieldJudge;

/// What the header of an array tells of the value that it makes: its kind and its dimensions. A text of one
/// row counts as one item, and one of several rows makes a column of texts, one per row.
struct Outline {
    enum class Holds { Numbers, Text, Records, List };
    Holds holds = Holds::Numbers;
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    std::uint64_t characters = 0;  ///< of a text, in UTF-16 units, as a MAT-file counts them

    std::uint64_t count() const { return rows * columns; }
    /// The dimensions that a bound from sizes judges: of a text, one row of its characters, as a MAT-file
    /// stores it.
    std::uint64_t boundRows() const { return holds == Holds::Text ? 1 : rows; }
    std::uint64_t boundColumns() const { return holds == Holds::Text ? characters : columns; }
};

/// The most characters of a text, and the most items of a list or of a record array, that a reader takes
/// where no sizes bound them: far beyond what any of the program's writers puts in one, and small enough
/// that reading one costs a few tens of megabytes.
inline constexpr std::uint64_t mostCharacters = std::uint64_t{1} << 22U;
inline constexpr std::uint64_t mostItems = std::uint64_t{1} << 16U;
/// The largest dimension of an array in a MAT-file, whose header holds each as a signed 32-bit number. A
/// count beyond it sizes nothing that a file holds.
inline constexpr std::uint64_t mostDimension = (std::uint64_t{1} << 31U) - 1;

Outline outlineOf(const Value& value);

/// Refuses a value of this outline that `wanted` does not take: a Misfit, or for Kind::Data a Refusal.
/// Without `stated`, it takes more than the most of Wanted::most, for a field whose sizes bound it instead.
void judge(const Wanted& wanted, const Outline& outline, bool stated = true);

/// Judges item `index` (from 0) of the list `list`, of this outline, within a field of the record that
/// `enclosing` judges.
void judgeItem(const Wanted& list, const Outline& outline, std::size_t index, const FieldJudge* enclosing);

/// Runs `judge`, a judging of the part of a value that `partOf()` addresses, and names that part in the place
/// of a misfit that it throws; nothing is named otherwise, as a record array of a million elements is judged
/// element by element. A misfit that blames a size of a record around says itself where its fields lie.
template <class PartOf, class Judge>
void judgedAt(const PartOf& partOf, const Judge& judge) {
    try {
        judge();
    } catch (const Misfit& misfit) {
        if (misfit.heldBy) throw;
        const std::string part = partOf();
        if (part.empty()) throw;
        throw misfit.within(part);
    }
}

/// Judges a whole value as a reader does from the headers of its arrays, in the same order.
void judgeValue(const Wanted& wanted, const Value& value);
/// What judgeValue judges last, and no header tells: that the fields declared finite hold finite numbers.
void judgeNumbers(const Wanted& wanted, const Value& value);

/// The Misfits of a record that lacks a field, and of a fault within a field.
MissingPart missingField(std::string_view field);
Misfit withinField(std::string_view field, const Misfit& misfit);
/// The path of a value within others, from the parts that address it, outermost first: "w(2).exc{1}".
std::string pathOf(const std::vector<std::string>& parts);
/// The Misfit of a field whose dimensions, `rows` by `columns`, break the bound that its sizes give; it names
/// each dimension that breaks it.
Misfit shapeMisfit(std::string_view field, const Bound& bound, std::uint64_t rows, std::uint64_t columns);
/// The same of a field of this outline: a text's misfit counts its characters.
Misfit shapeMisfit(std::string_view field, const Bound& bound, const Outline& outline);

/// Judges the fields of a record as they come, element by element and in the record's order: that it holds
/// every field that is read, and the dimensions that follow from sizes among them or in the records around
/// it. Each field that is read is judged, then its content (a Misfit within it is told `withinField`), and
/// then a size is taken.
class FieldJudge {
public:
    /// Refuses a record of `elements` elements that lacks a field that `wanted` reads. Its `count` fields are
    /// named by `nameOf`. A record within a field of another is judged with the judge of that, `enclosing`,
    /// which gives the sizes that the record does not hold itself.
    FieldJudge(const Wanted& wanted, std::size_t count,
               const std::function<std::string_view(std::size_t)>& nameOf, std::uint64_t elements,
               const FieldJudge* enclosing = nullptr);

    /// What field `i` of the record is read as; null when it is passed over.
    const Wanted* wantedAt(std::size_t i) const {
        if (!records_) return &Wanted::Anything;
        const Wanted::Field* field = fieldAt(i);
        return field ? &field->wanted : nullptr;
    }
    /// What the content of field `i` is read as, once it has been judged: as `wantedAt`, with the dimensions
    /// that its sizes give each of its items.
    const Wanted& contentAt(std::size_t i) const;
    /// Whether the value of field `i` sizes another, so that it must be taken: a count, or values that add
    /// up to another's columns, of at most mostItems, which may be taken before they are judged.
    bool sizes(std::size_t i) const {
        const std::optional<std::size_t> k = readAs(i);
        return k && (sizes_[*k] || (sums_[*k] && summable_[*k]));
    }
    /// Whether the dimensions of field `i` size another, so that it must be judged.
    bool measures(std::size_t i) const;
    /// Whether field `i`, of this outline, which waits for its sizes, fits the bound that the dimensions of
    /// the fields of a few items that wait for theirs give, as their headers tell them. Nothing is judged:
    /// the field is judged in its order when its sizes come, with the same misfit as ever.
    bool fitsBeforeItsSizes(std::size_t i, const Outline& outline);

    /// Begins the next element.
    void nextElement();
    /// The part of a path that addresses the element being judged, of a record array; empty for a single
    /// record.
    std::string elementPart() const;
    /// Ends the element: refuses a field whose misfit waits to be told apart from a fault of its size. A
    /// field that still waits then waits for a size of a record around this one, which judges it when that
    /// comes.
    void endElement();
    /// Judges field `i` of this element from its outline. False when its dimensions follow from a size that
    /// comes later: they are judged as soon as that has been taken.
    ///
    /// A field whose one broken dimension is a size, a count or another field's dimension, or at most that,
    /// is refused once another field that the size gives tells which is wrong: one that fits it blames the
    /// first field, one that breaks it too blames the size, naming both fields, as then at most one of the
    /// three is right, and nothing tells which. Meanwhile the field is `refused`, and its content is passed
    /// over; the end of the element, or any other fault, refuses the first field, named with a count that it
    /// breaks, as nothing tells which of the two is wrong. Of a dimension that counts give together, the one
    /// count that no field has fitted is such a size. A count that no field of
    /// a file could fit is blamed without a second field: one beyond mostDimension at once, and one of 0,
    /// where a field that it sizes is not empty, unless another field fits it. A field that waits for its
    /// sizes, here or in a record within this one, is judged alike once they come, so the order of the
    /// fields does not change which is blamed. A size of a record around this one is named as that record
    /// names it, with where its fields lie within it.
    bool judge(std::size_t i, const Outline& outline);
    /// Whether the field last judged is refused, to be told when another field or the end of the element
    /// comes.
    bool refused() const { return refused_; }
    /// Takes the value of field `i`, a size, and judges what waits for it.
    void take(std::size_t i, const Value& value);
    /// Judges item `index` of the list `list`, of this outline, where that is the field last judged and the
    /// sizes of its items are still to come: it is judged when they come.
    void item(const Wanted& list, const Outline& outline, std::size_t index) const;
    /// Refuses `misfit` within the content of the field named `field`, unless a field that waits is refused
    /// first.
    [[noreturn]] void refuseWithin(std::string_view field, const Misfit& misfit) const;

private:
    struct Waiting {
        std::size_t index;
        Outline outline;
    };
    /// An outline of a field handed over, and of an item of a list the part that addresses it.
    struct Placed {
        Outline outline;
        std::string item;
    };
    /// A field of a record within a field of this one, handed over by that record's judge because its
    /// dimensions follow from a size of this record, or of one around it, that comes after the field.
    struct Handed {
        /// The parts of the path of the record that holds it, the outermost first: the fields, and the
        /// elements of record arrays.
        std::vector<std::string> within;
        Wanted::Field field;  ///< its name and sizes; unnamed for the items of a list
        /// Its outline. Of the items of a list, those that break a bound if any item does: the fewest and the
        /// most rows and columns, of the items that are not empty and of all.
        std::vector<std::optional<Placed>> outlines;
        std::vector<std::pair<std::string, std::uint64_t>> taken;  ///< the sizes of its own record
    };
    /// A dimension of a field as a misfit names it.
    struct Witness {
        std::string field;
        /// The parts of the path, within this record, of the record that holds it.
        std::vector<std::string> within;
        std::uint64_t measured;     ///< the dimension that the field has
        std::string unit;           ///< of that dimension
        std::string expected = {};  ///< what its sizes give it, "4" or "at most 4"
    };
    /// The size that the one broken dimension of a field may blame.
    struct Blame {
        std::string size;  ///< a count, or a dimension of another field
        Witness witness;
        bool beyond;  ///< a count beyond mostDimension
        bool zero;    ///< a count of 0 that gives the dimension 0
    };
    /// Of a field whose columns disagree with the dimensions that give them: what a sum of values that gives
    /// them too may tell.
    struct Summed {
        std::uint64_t expected;  ///< the columns that the dimensions give
        Misfit own;              ///< the misfit of the field, where the sum gives those columns
        std::string sizing;      ///< the misfit of the fields that give them, where the sum gives the field's
    };
    /// A field that breaks the one size of one of its dimensions, whose fault may be that size's.
    struct Suspect {
        std::string size;
        Witness witness;
        Misfit misfit;  ///< the field's own
        /// What the end of the element, or another fault, refuses, unless a field has fitted the size since:
        /// the size's, named with the field, of a count; else the field's.
        Misfit first;
        std::optional<Summed> summed = {};  ///< where `size` is a sum of values
    };
    /// The misfit of a field that waits, or else `later`.
    [[noreturn]] void refuseFirst(const Misfit& later) const;
    /// What a field that waits is refused with: its own misfit, once a field has fitted its size, else
    /// the size's.
    const Misfit& firstOf(const Suspect& suspect) const;
    /// Whether a field has fitted `size` exactly, in the record that holds it or in one within.
    bool agreed(const std::string& size) const;
    /// Of a dimension that counts give, the one count that no field has fitted on its own, where the
    /// others have been; nothing where it takes a dimension of a field, or no count or several are open.
    std::optional<std::string> openCount(const Size& size) const;
    /// What the broken dimension of `field` may blame, when it is one and its size is a single size, or
    /// takes a count of 0 or beyond mostDimension.
    std::optional<Blame> blameOf(const Wanted::Field& field, const Outline& outline) const;
    /// The misfit that blames `size`, which gives the dimensions of `witnesses`. Of a size of a record around
    /// this one, it says where in that record the witnesses lie, and is `heldBy` its judge.
    Misfit blamed(const std::string& size, const std::vector<Witness>& witnesses) const;
    /// The parts of the path from the record that `holder` judges, around this one, to this one.
    std::vector<std::string> pathFrom(const FieldJudge* holder) const;
    /// The misfit of a count and the one field that it sizes, which disagree, where nothing tells which is
    /// wrong: it names both, the field as a path from the record that holds the count.
    Misfit undecided(const std::string& size, const Witness& witness) const;
    /// The judge whose element holds the size `factor`: this one, or one around it.
    const FieldJudge* holderOf(const std::string& factor) const;
    /// Keeps `misfit` of `field` waiting when its broken dimension may blame a size, and blames that size
    /// when another field that it gives breaks it too; blames a count beyond mostDimension at once;
    /// otherwise refuses the first. A field handed over from a record within this one lies `within` the
    /// fields named.
    void suspect(const Wanted::Field& field, const Outline& outline, const Misfit& misfit,
                 const std::vector<std::string>& within = {});
    /// Notes the sizes that `field` fits exactly, and refuses the field that waits when it fits its size.
    void confirm(const Wanted::Field& field, const Outline& outline);
    /// Where the columns of `field` break the dimensions that give them, and a sum of values gives them too:
    /// keeps `misfit` waiting for that sum, or refuses the field that the sum shows wrong.
    bool awaitSum(const Wanted::Field& field, const Outline& outline, const Misfit& misfit);
    /// Refuses the field of `suspect`, or the fields that give its columns, as `sum` agrees with either.
    [[noreturn]] static void settle(const Suspect& suspect, std::uint64_t sum);
    /// The fields that `factors`, dimensions of fields, name, each once and in their order, and what each
    /// measures: "w" and "w is 74 x 3".
    std::pair<std::string, std::string> measuresOf(const std::vector<std::string>& factors) const;
    /// Whether the sizes of any field, or of its items, take a factor that `names` picks out.
    bool namedBySizes(const std::function<bool(const std::string& factor)>& names) const;
    /// The size of a factor that this element, or the element around it, has taken.
    std::optional<std::uint64_t> taken(const std::string& factor) const;
    /// Nothing while a size that the dimension needs is still to come.
    std::optional<std::uint64_t> dimension(const Size& size) const;
    /// Nothing while a size is still to come.
    std::optional<Bound> boundOf(const SizedBy& sized) const;
    /// False while a size is still to come.
    bool judgeSized(const Wanted::Field& field, const Outline& outline) const;
    /// The misfit of a field whose dimensions break the bound that its sizes give. Where a broken dimension
    /// follows from other fields' dimensions alone, it names those fields too, as nothing tells which is
    /// wrong.
    Misfit misfitOf(std::string_view field, const SizedBy& sized, const Bound& bound,
                    const Outline& outline) const;
    /// Takes the dimensions of field `i`, once they have been judged, when they size others, and judges what
    /// waits for them.
    void takeDimensions(std::size_t i, const Outline& outline);
    void judgeWaiting();
    /// Judges the fields handed over whose sizes have all come.
    void judgeHanded();
    /// Takes over `handed`, from a record within the field last judged.
    void hand(Handed handed) const;

    /// The field of `wanted_` that field `i` of the record is read as; nothing when it is passed over, or
    /// when the value is no record.
    std::optional<std::size_t> readAs(std::size_t i) const {
        if (i >= readAt_.size() || readAt_[i] == notRead) return std::nullopt;
        return readAt_[i];
    }
    const Wanted::Field* fieldAt(std::size_t i) const {
        const std::optional<std::size_t> k = readAs(i);
        return k ? &wanted_.fields[*k] : nullptr;
    }

    const Wanted& wanted_;
    const FieldJudge* enclosing_;
    bool records_;             ///< otherwise every field is read, as anything
    bool array_;               ///< a record array, whose elements a path counts
    std::size_t element_ = 0;  ///< the elements begun
    /// Per field of the record that is read, in its order: its index there and in `wanted_`. Empty unless
    /// `records_`.
    std::vector<std::pair<std::size_t, std::size_t>> read_;
    /// Per field of the record: its index in `wanted_`, or notRead. A record array of a million elements asks
    /// this of each of their fields several times.
    std::vector<std::size_t> readAt_;
    static constexpr std::size_t notRead = SIZE_MAX;
    std::vector<std::pair<std::string, std::uint64_t>> taken_;  ///< the sizes of this element
    std::vector<Waiting> waiting_;
    std::optional<Suspect> suspect_;
    /// The sizes of this element that a field fits exactly, of this record or of one within it.
    mutable std::vector<std::string> agreed_;
    bool refused_ = false;
    /// The name of the field last judged, whose content a record within may be.
    const std::string* judging_ = nullptr;
    std::size_t judgingAt_ = 0;
    bool itemsWait_ = false;  ///< the items of that field wait for sizes still to come
    /// Of this element: what records within it hand over, which they may add to through `enclosing`.
    mutable std::vector<Handed> handed_;
    /// While a field handed over is judged: the sizes of its own record, which come before any of this one.
    const std::vector<std::pair<std::string, std::uint64_t>>* handedSizes_ = nullptr;
    // Per field of `wanted_`:
    std::vector<std::optional<Wanted>> contents_;  ///< as contentAt gives it when it differs
    std::vector<bool> sizes_, measures_;
    std::vector<bool> sums_;      ///< its values add up to the columns of another field
    std::vector<bool> summable_;  ///< of such a field, whether the one last judged is small enough to take
};

}  // namespace brevak
