#include "platform/files/judge.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <ranges>
#include <span>
#include <utility>

#include "platform/files/record.h"

namespace brevak {
namespace {

/// One pass of judging a whole value. With `defer`, the content of a field that waits for a size after it
/// is left for a second pass, as a file reader leaves it for a second reading, so that both meet the same
/// first fault: first every fault but those within such fields, then those, in order.
struct Pass {
    bool defer;
    bool deferred = false;
};

/// Refuses a value of another kind or shape.
void judgeKind(const Wanted& wanted, const Outline& outline);

void judgeWithin(const Wanted& wanted, const Value& value, Pass& pass, const FieldJudge* enclosing);

void judgeWhole(const Wanted& wanted, const Value& value, Pass& pass, const FieldJudge* enclosing) {
    judge(wanted, outlineOf(value));
    judgeWithin(wanted, value, pass, enclosing);
}

void judgeFields(const Wanted& wanted, const Record& record, Pass& pass, const FieldJudge* enclosing) {
    const std::size_t count = record.names.size();
    FieldJudge fields(
        wanted, count, [&](std::size_t i) -> std::string_view { return record.names[i]; },
        record.rows* record.columns, enclosing);
    for (std::size_t element = 0; element * count < record.values.size(); ++element) {
        fields.nextElement();
        const auto partOf = [&fields] { return fields.elementPart(); };
        judgedAt(partOf, [&] {
            for (std::size_t i = 0; i < count; ++i) {
                const Wanted* field = fields.wantedAt(i);
                if (!field) continue;
                const Value& value = record.values[element * count + i];
                const bool judged = fields.judge(i, outlineOf(value));
                if (fields.refused()) continue;
                if (!judged && pass.defer && !fields.sizes(i)) {
                    pass.deferred = true;
                    continue;
                }
                try {
                    judgeWithin(fields.contentAt(i), value, pass, &fields);
                } catch (const Misfit& misfit) {
                    fields.refuseWithin(record.names[i], misfit);
                }
                if (fields.sizes(i)) fields.take(i, value);
            }
            fields.endElement();
        });
    }
}

/// The parts of a value that has been judged as a whole.
void judgeWithin(const Wanted& wanted, const Value& value, Pass& pass, const FieldJudge* enclosing) {
    if (wanted.kind == Wanted::Kind::Anything) return;
    if (const auto* record = value.as<Record>()) judgeFields(wanted, *record, pass, enclosing);
    if (const auto* list = value.as<List>()) {
        for (std::size_t i = 0; i < list->items.size(); ++i) {
            const auto partOf = [i] { return itemPart(i); };
            judgedAt(partOf, [&] {
                judgeItem(wanted, outlineOf(list->items[i]), i, enclosing);
                judgeWithin(wanted.item(), list->items[i], pass, enclosing);
            });
        }
    }
}

/// Where a part of a value lies, as a file names it: a field of a record, an element of a record array or an
/// item of a list within the part `outer`. It is spelt out only for a refusal, as a value of a million
/// records is walked part by part.
struct Where {
    const Where* outer = nullptr;
    std::string_view field;         ///< of a record; empty for an item of a list
    std::optional<std::size_t> at;  ///< from 1: of an element of a record array, or of an item

    /// Empty for the whole value.
    std::string spelt() const {
        if (field.empty() && !at) return {};
        std::string outside = outer ? outer->spelt() : std::string();
        if (field.empty()) return fmt::format("{}{{{}}}", outside, *at);
        if (at) outside += fmt::format("({})", *at);
        return outside.empty() ? std::string(field) : fmt::format("{}.{}", outside, field);
    }
};

/// Whether a part that `wanted` reads may hold a number declared finite: a record or a list of them may.
bool holdsFiniteFields(const Wanted& wanted) {
    if (wanted.kind == Wanted::Kind::List) return holdsFiniteFields(wanted.item());
    return wanted.kind == Wanted::Kind::Records &&
           std::ranges::any_of(wanted.fields, [](const Wanted::Field& field) {
               return field.finite || holdsFiniteFields(field.wanted);
           });
}

/// Refuses a number that is not finite within a part declared `finite`, or within a field so declared of a
/// record inside it. `where` is the part; an element of a record array is named whenever the array may hold
/// several.
void judgeFinite(const Wanted& wanted, const Value& value, const Where& where, bool finite) {
    if (value.isEmptyMatrix()) return;
    if (const auto matrix = value.as<arma::mat>()) {
        if (!finite || matrix->is_finite()) return;
        const double first =
            *std::ranges::find_if(*matrix, [](double number) { return !std::isfinite(number); });
        throw Misfit(fmt::format("the field {} holds {}, and should hold finite numbers only", where.spelt(),
                                 std::isnan(first) ? "NaN"
                                 : first > 0       ? "Inf"
                                                   : "-Inf"));
    }
    if (const auto* list = value.as<List>()) {
        if (!finite && !holdsFiniteFields(wanted.item())) return;
        for (std::size_t i = 0; i < list->items.size(); ++i)
            judgeFinite(wanted.item(), list->items[i], {&where, {}, i + 1}, finite);
        return;
    }
    const auto* record = value.as<Record>();
    if (!record || wanted.kind != Wanted::Kind::Records || !holdsFiniteFields(wanted)) return;
    const std::size_t count = record->names.size();
    std::vector<const Wanted::Field*> read(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto field = std::ranges::find(wanted.fields, record->names[i], &Wanted::Field::name);
        if (field != wanted.fields.end() && (field->finite || holdsFiniteFields(field->wanted)))
            read[i] = &*field;
    }
    const bool several = wanted.shape != Wanted::Shape::Single;
    for (std::size_t element = 0; element * count < record->values.size(); ++element) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!read[i]) continue;
            const Where part{where.field.empty() && !where.at ? where.outer : &where, record->names[i],
                             several ? std::optional(element + 1) : std::nullopt};
            judgeFinite(read[i]->wanted, record->values[element * count + i], part, read[i]->finite);
        }
    }
}

/// The UTF-16 units of a text in UTF-8: one for each character, two for one beyond the first plane.
std::uint64_t utf16Length(const std::string& text) {
    std::uint64_t length = 0;
    for (const char byte : text) {
        const auto unit = static_cast<unsigned char>(byte);
        if ((unit & 0xC0U) != 0x80U) length += unit >= 0xF0U ? 2 : 1;
    }
    return length;
}

std::string counted(std::uint64_t count, std::string_view unit) {
    return fmt::format("{} {}{}", count, unit, count == 1 ? "" : "s");
}

}  // namespace

Outline outlineOf(const Value& value) {
    using Holds = Outline::Holds;
    if (value.isEmptyMatrix()) return {};
    if (const auto matrix = value.as<arma::mat>()) return {Holds::Numbers, matrix->n_rows, matrix->n_cols};
    if (const auto* logical = value.as<Logical>()) {
        return {Holds::Numbers, logical->values.n_rows, logical->values.n_cols};
    }
    if (const auto* text = value.as<std::string>()) {
        return text->empty() ? Outline{Holds::Text} : Outline{Holds::Text, 1, 1, utf16Length(*text)};
    }
    if (const auto* record = value.as<Record>()) return {Holds::Records, record->rows, record->columns};
    const List& list = value.get<List>();
    return {Holds::List, list.rows, list.columns};
}

void judge(const Wanted& wanted, const Outline& outline, bool stated) {
    using enum Wanted::Kind;
    if (wanted.kind == Anything || (wanted.orEmpty && outline.count() == 0)) return;
    judgeKind(wanted, outline);
    if (stated && wanted.most != 0) {
        if (wanted.kind == Text && outline.characters > wanted.most)
            throw Misfit(fmt::format("a text of at most {} is expected", counted(wanted.most, "character")));
        if ((wanted.kind == List || wanted.kind == Records) && outline.count() > wanted.most) {
            throw Misfit(fmt::format("{} of at most {} is expected",
                                     wanted.kind == List ? "a list" : "an array",
                                     counted(wanted.most, "item")));
        }
    }
    if (wanted.bound && !wanted.bound->fits(outline.boundRows(), outline.boundColumns()))
        throw shapeMisfit("", *wanted.bound, outline);
}

namespace {

void judgeKind(const Wanted& wanted, const Outline& outline) {
    using enum Wanted::Kind;
    using enum Wanted::Shape;
    using Holds = Outline::Holds;
    switch (wanted.kind) {
        case Anything: return;
        case Data:
            if (outline.holds != Holds::Numbers) throw Refusal("The first variable is not a numeric matrix");
            return;
        case Numbers:
            if (outline.holds != Holds::Numbers) throw Misfit("a numeric value is expected");
            if (wanted.shape == Single && outline.count() != 1) throw Misfit("a single number is expected");
            if (wanted.shape == Column && outline.count() != 0 && outline.columns != 1)
                throw Misfit("a column is expected");
            if (wanted.shape == Row && outline.count() != 0 && outline.rows != 1)
                throw Misfit("a row is expected");
            return;
        case Text:
            if (outline.holds != Holds::Text) throw Misfit("a text is expected");
            return;
        case Records:
            if (outline.holds != Holds::Records) throw Misfit("a record is expected");
            if (wanted.shape == Single && outline.count() != 1) throw Misfit("a single record is expected");
            return;
        case List:
            if (outline.holds != Holds::List) throw Misfit("a list is expected");
            return;
    }
}

}  // namespace

void judgeItem(const Wanted& list, const Outline& outline, std::size_t index, const FieldJudge* enclosing) {
    judge(list.item(), outline);
    if (enclosing) enclosing->item(list, outline, index);
}

void judgeValue(const Wanted& wanted, const Value& value) {
    Pass first{.defer = true};
    judgeWhole(wanted, value, first, nullptr);
    if (first.deferred) {
        Pass second{.defer = false};
        judgeWhole(wanted, value, second, nullptr);
    }
    // Content last, as a file reader meets it only after every header.
    judgeNumbers(wanted, value);
}

void judgeNumbers(const Wanted& wanted, const Value& value) {
    judgeFinite(wanted, value, {}, false);
}

MissingPart missingField(std::string_view field) {
    return MissingPart(fmt::format("the field {} is missing", field));
}

Misfit withinField(std::string_view field, const Misfit& misfit) {
    return misfit.within(field);
}

std::string pathOf(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) {
        const bool indexed = part.starts_with('(') || part.starts_with('{');
        path += fmt::format("{}{}", path.empty() || indexed ? "" : ".", part);
    }
    return path;
}

namespace {

/// The misfit of dimensions, whose columns are counted in `columnUnit`s.
Misfit misfitOf(std::string_view field, const Bound& bound, std::uint64_t rows, std::uint64_t columns,
                std::string_view columnUnit) {
    const auto dimension = [](std::uint64_t most, bool atMost, std::string_view unit) {
        return fmt::format("{}{}", atMost ? "at most " : "", counted(most, unit));
    };
    const bool rowsBroken = !bound.rowsFit(rows);
    const bool columnsBroken = !bound.columnsFit(columns);
    std::string misfit;
    if (bound.eitherWay) {
        misfit = fmt::format("is {} x {}, and should be {} x {} or {} x {}", rows, columns, bound.rows,
                             bound.columns, bound.columns, bound.rows);
    } else if (rowsBroken && columnsBroken) {
        misfit = fmt::format("is {} x {}, and should have {} and {}", rows, columns,
                             dimension(bound.rows, bound.rowsAtMost, "row"),
                             dimension(bound.columns, bound.columnsAtMost, "column"));
    } else if (rowsBroken) {
        misfit = fmt::format("has {}, and should have {}{}", counted(rows, "row"),
                             bound.rowsAtMost ? "at most " : "", bound.rows);
    } else {
        misfit = fmt::format("has {}, and should have {}{}", counted(columns, columnUnit),
                             bound.columnsAtMost ? "at most " : "", bound.columns);
    }
    if (bound.orEmpty) misfit += ", or be empty";
    // An item's place is its index, which the list around it adds.
    const Misfit ofValue = Misfit::ofValue(misfit);
    return field.empty() ? ofValue : ofValue.within(field);
}

}  // namespace

Misfit shapeMisfit(std::string_view field, const Bound& bound, std::uint64_t rows, std::uint64_t columns) {
    return misfitOf(field, bound, rows, columns, "column");
}

Misfit shapeMisfit(std::string_view field, const Bound& bound, const Outline& outline) {
    return misfitOf(field, bound, outline.boundRows(), outline.boundColumns(),
                    outline.holds == Outline::Holds::Text ? "character" : "column");
}

FieldJudge::FieldJudge(const Wanted& wanted, std::size_t count,
                       const std::function<std::string_view(std::size_t)>& nameOf, std::uint64_t elements,
                       const FieldJudge* enclosing)
    : wanted_(wanted),
      enclosing_(enclosing),
      records_(wanted.kind == Wanted::Kind::Records),
      array_(records_ && (wanted.shape != Wanted::Shape::Single || elements != 1)) {
    if (!records_) return;
    // Only the fields that are read take memory here, however many the record holds.
    for (std::size_t i = 0; i < count; ++i) {
        const auto found = std::ranges::find(wanted.fields, nameOf(i), &Wanted::Field::name);
        if (found != wanted.fields.end()) read_.emplace_back(i, found - wanted.fields.begin());
    }
    readAt_.assign(count, notRead);
    for (const auto& [at, k] : read_) readAt_[at] = k;
    const std::size_t known = wanted.fields.size();
    contents_.resize(known);
    sizes_.resize(known);
    measures_.resize(known);
    sums_.resize(known);
    summable_.resize(known);
    for (std::size_t k = 0; k < known; ++k) {
        const std::string& name = wanted.fields[k].name;
        sizes_[k] = namedBySizes([&](const std::string& factor) { return factor == name; });
        measures_[k] = namedBySizes([&](const std::string& factor) {
            return factor == name + ".rows" || factor == name + ".columns";
        });
        sums_[k] = std::ranges::any_of(wanted.fields, [&](const Wanted::Field& field) {
            return field.sized && field.sized->columnsSum == name;
        });
    }
    if (elements == 0) return;
    for (std::size_t k = 0; k < known; ++k) {
        const Wanted::Field& field = wanted.fields[k];
        if (field.optional ||
            std::ranges::find(read_, k, &std::pair<std::size_t, std::size_t>::second) != read_.end())
            continue;
        throw missingField(field.name);
    }
}

std::string FieldJudge::elementPart() const {
    return array_ && element_ != 0 ? brevak::elementPart(element_ - 1) : std::string();
}

bool FieldJudge::measures(std::size_t i) const {
    const std::optional<std::size_t> k = readAs(i);
    return k && measures_[*k];
}

const Wanted& FieldJudge::contentAt(std::size_t i) const {
    const std::optional<std::size_t> k = readAs(i);
    if (k && contents_[*k]) return *contents_[*k];
    return *wantedAt(i);
}

bool FieldJudge::namedBySizes(const std::function<bool(const std::string& factor)>& names) const {
    return std::ranges::any_of(wanted_.fields, [&](const Wanted::Field& field) {
        if (!field.sized) return false;
        const auto named = [&](const Size& size) { return std::ranges::any_of(size.factors(), names); };
        const SizedBy* item = field.sized->item();
        return named(field.sized->rows) || named(field.sized->columns) ||
               (item && (named(item->rows) || named(item->columns)));
    });
}

void FieldJudge::nextElement() {
    ++element_;
    taken_.clear();
    waiting_.clear();
    suspect_.reset();
    agreed_.clear();
    handed_.clear();
}

void FieldJudge::endElement() {
    if (suspect_) throw firstOf(*suspect_);
    if (!enclosing_) return;
    if (waiting_.empty() && handed_.empty()) return;
    // Every size of this record has come, so what still waits, here or handed over from within, waits for a
    // record around it: a bound holds whatever the order of the fields.
    const std::string element = elementPart();
    for (const Waiting& waiting : waiting_) {
        const Wanted::Field& field = *fieldAt(waiting.index);
        enclosing_->hand({element.empty() ? std::vector<std::string>{} : std::vector{element},
                          {.name = field.name, .sized = field.sized},
                          {Placed{waiting.outline, {}}},
                          taken_});
    }
    for (Handed& handed : handed_) {
        handed.taken.insert(handed.taken.end(), taken_.begin(), taken_.end());
        if (!element.empty()) handed.within.insert(handed.within.begin(), element);
        enclosing_->hand(std::move(handed));
    }
    handed_.clear();
}

void FieldJudge::hand(Handed handed) const {
    handed.within.insert(handed.within.begin(), *judging_);
    handed_.push_back(std::move(handed));
}

void FieldJudge::item(const Wanted& list, const Outline& outline, std::size_t index) const {
    if (!itemsWait_ || &list != wantedAt(judgingAt_)) return;
    if (handed_.empty() || !handed_.back().field.name.empty() || handed_.back().within.size() != 1 ||
        handed_.back().within.front() != *judging_) {
        handed_.push_back({{*judging_},
                           {.sized = *fieldAt(judgingAt_)->sized->item()},
                           std::vector<std::optional<Placed>>(8),
                           {}});
    }
    std::vector<std::optional<Placed>>& extremes = handed_.back().outlines;
    const auto keep = [&](std::size_t slot, std::uint64_t (Outline::*dimension)() const, bool fewest) {
        std::optional<Placed>& kept = extremes[slot];
        if (!kept || (fewest ? (outline.*dimension)() < (kept->outline.*dimension)()
                             : (outline.*dimension)() > (kept->outline.*dimension)()))
            kept = Placed{outline, itemPart(index)};
    };
    for (const std::size_t all : {std::size_t{0}, std::size_t{4}}) {
        if (all == 0 && outline.count() == 0) continue;
        keep(all, &Outline::boundRows, true);
        keep(all + 1, &Outline::boundRows, false);
        keep(all + 2, &Outline::boundColumns, true);
        keep(all + 3, &Outline::boundColumns, false);
    }
}

void FieldJudge::judgeHanded() {
    struct Sizes {
        const std::vector<std::pair<std::string, std::uint64_t>>*& of;
        ~Sizes() { of = nullptr; }
    };
    for (auto handed = handed_.begin(); handed != handed_.end();) {
        const Sizes sizes{handedSizes_ = &handed->taken};
        bool judged = true;
        for (const std::optional<Placed>& placed : handed->outlines) {
            const Outline* outline = placed ? &placed->outline : nullptr;
            try {
                const bool fits = !outline || judgeSized(handed->field, *outline);
                if (fits && outline && !handed->field.name.empty()) confirm(handed->field, *outline);
                judged = judged && fits;
            } catch (const Misfit& misfit) {
                Misfit within = placed->item.empty() ? misfit : misfit.within(placed->item);
                for (const std::string& field : handed->within | std::views::reverse)
                    within = withinField(field, within);
                // A size of the field's own record has been judged there; one of this record, or of one
                // around it, is judged here as for a field of this record, which the field may blame.
                const std::optional<Blame> blame =
                    handed->field.name.empty() ? std::nullopt : blameOf(handed->field, *outline);
                if (!blame ||
                    std::ranges::find(handed->taken, blame->size,
                                      &std::pair<std::string, std::uint64_t>::first) != handed->taken.end())
                    refuseFirst(within);
                suspect(handed->field, *outline, within, handed->within);
                judged = true;
                break;
            }
        }
        handed = judged ? handed_.erase(handed) : handed + 1;
    }
}

bool FieldJudge::judge(std::size_t i, const Outline& outline) {
    refused_ = false;
    const Wanted::Field* found = fieldAt(i);
    if (!found) return true;
    const Wanted::Field& field = *found;
    judging_ = &field.name;
    judgingAt_ = i;
    itemsWait_ = false;
    std::optional<Wanted>& content = contents_[*readAs(i)];
    summable_[*readAs(i)] = outline.count() <= mostItems;
    try {
        brevak::judge(field.wanted, outline, !field.sized);
    } catch (const Misfit& misfit) {
        refuseFirst(withinField(field.name, misfit));
    }
    // The content of the same field of the element before, which its bound may leave as it is. A field that
    // holds nothing has no item to judge, and leaves it for the next element.
    const bool holdsItems = outline.count() != 0;
    std::optional<Wanted> before = holdsItems ? std::exchange(content, std::nullopt) : std::nullopt;
    bool judged = false;
    try {
        judged = judgeSized(field, outline);
    } catch (const Misfit& misfit) {
        suspect(field, outline, misfit);
        refused_ = true;
        return true;
    }
    confirm(field, outline);
    // The items of a list are judged as they come, by the dimensions that the sizes give them, or as soon as
    // those sizes come.
    if (const SizedBy* item = field.sized && holdsItems ? field.sized->item() : nullptr) {
        if (const std::optional<Bound> bound = boundOf(*item)) {
            if (before && before->items.front().bound == bound) {
                content = std::move(before);
            } else {
                content = field.wanted;
                if (content->items.empty()) content->items.push_back(Wanted::Anything);
                content->items.front().bound = bound;
            }
        } else {
            itemsWait_ = true;
        }
    }
    if (judged) {
        takeDimensions(i, outline);
        return true;
    }
    waiting_.push_back({i, outline});
    return false;
}

void FieldJudge::refuseFirst(const Misfit& later) const {
    if (suspect_) throw firstOf(*suspect_);
    throw later;
}

bool FieldJudge::agreed(const std::string& size) const {
    const std::vector<std::string>& agreed = holderOf(size)->agreed_;
    return std::ranges::find(agreed, size) != agreed.end();
}

const Misfit& FieldJudge::firstOf(const Suspect& suspect) const {
    // A field within this record may have fitted the size since, where it lies within a record of its own.
    return agreed(suspect.size) ? suspect.misfit : suspect.first;
}

std::optional<std::string> FieldJudge::openCount(const Size& size) const {
    if (size.isAny()) return std::nullopt;
    std::optional<std::string> open;
    for (const std::string& factor : size.factors()) {
        if (factor.find('.') != std::string::npos) return std::nullopt;
        if (agreed(factor)) continue;
        if (open) return std::nullopt;
        open = factor;
    }
    return open;
}

void FieldJudge::refuseWithin(std::string_view field, const Misfit& misfit) const {
    // A misfit that blames a size of this record, or of one around it, already says where its fields lie.
    // One that blames the size that a field of this record waits on names it as that field would.
    if (misfit.heldBy == this && suspect_ && misfit.blames == suspect_->size) throw Misfit(misfit.what());
    if (misfit.heldBy == this) refuseFirst(Misfit(misfit.what()));
    if (misfit.heldBy) refuseFirst(misfit);
    refuseFirst(withinField(field, misfit));
}

namespace {

/// What a dimension should be, as a misfit that names its size says it: nothing where it is that count
/// itself.
std::string expectedOf(const Size& size, std::uint64_t dimension, bool orEmpty) {
    if (!size.single().empty() && !size.isBound() && !orEmpty) return {};
    return fmt::format("{}{}{}", size.isBound() ? "at most " : "", dimension, orEmpty ? ", or be empty" : "");
}

bool isCount(const std::string& size) {
    return size.find('.') == std::string::npos;
}

}  // namespace

std::optional<FieldJudge::Blame> FieldJudge::blameOf(const Wanted::Field& field,
                                                     const Outline& outline) const {
    if (!field.sized || field.sized->eitherWay) return std::nullopt;
    struct Dimension {
        bool rows;
        const Size* size;
        std::uint64_t measured;
    };
    std::optional<Dimension> broken;
    for (const Dimension& each : {Dimension{true, &field.sized->rows, outline.boundRows()},
                                  Dimension{false, &field.sized->columns, outline.boundColumns()}}) {
        const std::optional<std::uint64_t> most = dimension(*each.size);
        const bool atMost = each.size->isBound() || each.size->isAny();
        if (!most || each.measured == *most || (atMost && each.measured < *most)) continue;
        if (broken) return std::nullopt;
        broken = each;
    }
    if (!broken) return std::nullopt;
    const bool text = outline.holds == Outline::Holds::Text;
    const Witness witness{
        .field = field.name,
        .measured = broken->measured,
        .unit = broken->rows ? "row"
                : text       ? "character"
                             : "column",
        .expected = expectedOf(*broken->size, *dimension(*broken->size), field.sized->orEmpty)};
    const std::vector<std::string> factors = broken->size->factors();
    for (const std::string& factor : factors) {
        if (isCount(factor) && *taken(factor) > mostDimension) return Blame{factor, witness, true, false};
    }
    const bool none = *dimension(*broken->size) == 0;
    if (std::string single = broken->size->single(); !single.empty())
        return Blame{single, witness, false, none && isCount(single)};
    for (const std::string& factor : factors) {
        if (isCount(factor) && *taken(factor) == 0) return Blame{factor, witness, false, none};
    }
    // Of counts that give the dimension together, the one that no field has fitted on its own.
    if (std::optional<std::string> open = openCount(*broken->size)) return Blame{*open, witness, false, none};
    return std::nullopt;
}

const FieldJudge* FieldJudge::holderOf(const std::string& factor) const {
    const FieldJudge* holder = this;
    while (holder->enclosing_ &&
           std::ranges::find(holder->taken_, factor, &std::pair<std::string, std::uint64_t>::first) ==
               holder->taken_.end())
        holder = holder->enclosing_;
    return holder;
}

std::vector<std::string> FieldJudge::pathFrom(const FieldJudge* holder) const {
    std::vector<std::string> path;
    for (const FieldJudge* judge = this; judge != holder; judge = judge->enclosing_) {
        if (std::string element = judge->elementPart(); !element.empty())
            path.insert(path.begin(), std::move(element));
        path.insert(path.begin(), *judge->enclosing_->judging_);
    }
    return path;
}

Misfit FieldJudge::blamed(const std::string& size, const std::vector<Witness>& witnesses) const {
    const std::size_t dot = size.find('.');
    const std::uint64_t value = *taken(size);
    const std::string sizing =
        dot == std::string::npos
            ? fmt::format("the field {} is {}", size, value)
            : fmt::format("the field {} has {}", size.substr(0, dot),
                          counted(value, size.substr(dot + 1) == "rows" ? "row" : "column"));
    // Where the witnesses lie, seen from the record that holds the size: the fields that hold each record
    // from that one to this one, then those that hold a field handed over.
    const FieldJudge* holder = holderOf(size);
    const std::vector<std::string> around = pathFrom(holder);
    const auto place = [&](const Witness& witness) {
        std::vector<std::string> parts = around;
        parts.insert(parts.end(), witness.within.begin(), witness.within.end());
        return parts.empty() ? std::string() : fmt::format("in {}, ", pathOf(parts));
    };
    const Witness& first = witnesses.front();
    Misfit misfit("");
    if (witnesses.size() == 1) {
        misfit = Misfit(fmt::format("{}, where {}{}, which it sizes, has {}", sizing, place(first),
                                    first.field, counted(first.measured, first.unit)));
    } else {
        const Witness& second = witnesses.back();
        const bool together = place(first) == place(second);
        const std::string secondPlace = together ? "" : place(second);
        if (first.unit == second.unit && first.measured == second.measured) {
            misfit = Misfit(fmt::format("{}, where {}{} and {}{}, which it sizes, have {}", sizing,
                                        place(first), first.field, secondPlace, second.field,
                                        counted(first.measured, first.unit)));
        } else {
            misfit = Misfit(fmt::format("{}, where {}{} has {} and {}{} {}, which it sizes", sizing,
                                        place(first), first.field, counted(first.measured, first.unit),
                                        secondPlace, second.field, counted(second.measured, second.unit)));
        }
    }
    if (holder != this) misfit.heldBy = holder;
    misfit.blames = size;
    return misfit;
}

Misfit FieldJudge::undecided(const std::string& size, const Witness& witness) const {
    const FieldJudge* holder = holderOf(size);
    std::vector<std::string> parts = pathFrom(holder);
    parts.insert(parts.end(), witness.within.begin(), witness.within.end());
    parts.push_back(witness.field);
    const std::string field = pathOf(parts);
    Misfit misfit(fmt::format("the fields {} and {} do not agree: {} is {}, and {} has {}{}", size, field,
                              size, *taken(size), field, counted(witness.measured, witness.unit),
                              witness.expected.empty() ? "" : ", where it should have " + witness.expected));
    if (holder != this) misfit.heldBy = holder;
    misfit.blames = size;
    return misfit;
}

bool FieldJudge::awaitSum(const Wanted::Field& field, const Outline& outline, const Misfit& misfit) {
    const std::string& adding = field.sized->columnsSum;
    const std::optional<Bound> bound = boundOf(*field.sized);
    const std::uint64_t columns = outline.boundColumns();
    if (adding.empty() || !bound || !bound->rowsFit(outline.boundRows()) || bound->columnsFit(columns))
        return false;
    if (suspect_) refuseFirst(misfit);
    const auto [names, measures] = measuresOf(field.sized->columns.factors());
    const std::string sizing = names.find(',') == std::string::npos
                                   ? fmt::format("the field {}", measures)
                                   : fmt::format("the fields {} do not fit together: {}", names, measures);
    Suspect waiting{.size = adding + ".sum",
                    .witness = {.field = field.name, .measured = columns, .unit = "column"},
                    .misfit = misfit,
                    .first = misfit,
                    .summed = Summed{
                        .expected = bound->columns,
                        .own = shapeMisfit(field.name, *bound, outline),
                        .sizing = fmt::format("{}, where {} has {}, and the items of {} add up to {}", sizing,
                                              field.name, counted(columns, "column"), adding, columns)}};
    if (const std::optional<std::uint64_t> sum = taken(waiting.size)) settle(waiting, *sum);
    suspect_ = std::move(waiting);
    return true;
}

void FieldJudge::settle(const Suspect& suspect, std::uint64_t sum) {
    if (sum == suspect.witness.measured) throw Misfit(suspect.summed->sizing);
    if (sum == suspect.summed->expected) throw suspect.summed->own;
    throw suspect.misfit;
}

void FieldJudge::suspect(const Wanted::Field& field, const Outline& outline, const Misfit& misfit,
                         const std::vector<std::string>& within) {
    if (within.empty() && awaitSum(field, outline, misfit)) return;
    std::optional<Blame> blame = blameOf(field, outline);
    if (!blame) refuseFirst(misfit);
    blame->witness.within = within;
    // No array of a file has a dimension beyond the largest, whatever the other fields hold.
    if (blame->beyond) refuseFirst(blamed(blame->size, {blame->witness}));
    // A field of the record that holds the size, around this one, that breaks it too.
    if (const FieldJudge* holder = holderOf(blame->size);
        holder != this && holder->suspect_ && holder->suspect_->size == blame->size) {
        Witness seen = blame->witness;
        std::vector<std::string> place = pathFrom(holder);
        seen.within.insert(seen.within.begin(), place.begin(), place.end());
        Misfit misfit = holder->blamed(blame->size, {holder->suspect_->witness, seen});
        misfit.heldBy = holder;
        throw misfit;
    }
    if (!suspect_) {
        // A field before it fits the size, in the record that holds the size or in one within it.
        if (agreed(blame->size)) refuseFirst(misfit);
        // Where no other field tells which is wrong, a count is named with the field, as either may be; a
        // dimension of another field already is.
        suspect_ = Suspect{.size = blame->size,
                           .witness = blame->witness,
                           .misfit = misfit,
                           .first = blame->zero            ? blamed(blame->size, {blame->witness})
                                    : isCount(blame->size) ? undecided(blame->size, blame->witness)
                                                           : misfit};
        return;
    }
    if (blame->size != suspect_->size) refuseFirst(misfit);
    // Two fields that the size gives break it: they agree with each other and not with it, or it is 0 and
    // neither is empty, or all three disagree, and then nothing tells which two are wrong. The size is
    // named with both.
    throw blamed(blame->size, {suspect_->witness, blame->witness});
}

void FieldJudge::confirm(const Wanted::Field& field, const Outline& outline) {
    if (!field.sized || field.sized->eitherWay || (field.sized->orEmpty && outline.count() == 0)) return;
    for (const auto& [size, measured] : {std::pair{&field.sized->rows, outline.boundRows()},
                                         {&field.sized->columns, outline.boundColumns()}}) {
        // A single size that the dimension is, or is at most; or counts that give it together, of which
        // the others have been fitted.
        std::string fitted = size->single();
        if (fitted.empty() && !size->isBound()) fitted = openCount(*size).value_or("");
        if (fitted.empty() || dimension(*size) != measured) continue;
        if (handedSizes_ &&
            std::ranges::find(*handedSizes_, fitted, &std::pair<std::string, std::uint64_t>::first) !=
                handedSizes_->end())
            continue;
        holderOf(fitted)->agreed_.push_back(fitted);
        // A field that fits the size refuses the one that breaks it.
        if (suspect_ && fitted == suspect_->size) throw suspect_->misfit;
    }
}

void FieldJudge::take(std::size_t i, const Value& value) {
    const std::size_t k = *readAs(i);
    if (sums_[k]) {
        // Values that are not whole numbers of 0 or more add up to nothing, which the model's checks refuse.
        const MatrixView values = value.as<arma::mat>();
        if (values && values->is_finite() && arma::all(arma::vectorise(*values) >= 0) &&
            arma::all(arma::vectorise(arma::floor(*values) == *values))) {
            const std::string sum = fieldAt(i)->name + ".sum";
            taken_.emplace_back(sum, static_cast<std::uint64_t>(std::min(arma::accu(*values), 0x1p63)));
            if (suspect_ && suspect_->size == sum) settle(*suspect_, taken_.back().second);
        }
        if (!sizes_[k]) return;
    }
    std::uint64_t size = 0;
    try {
        size = static_cast<std::uint64_t>(stored::wholeNumberIn(value, 0, 0x1p53));
    } catch (const Misfit& misfit) {
        refuseWithin(fieldAt(i)->name, misfit);
    }
    taken_.emplace_back(fieldAt(i)->name, size);
    judgeWaiting();
}

void FieldJudge::takeDimensions(std::size_t i, const Outline& outline) {
    if (!measures(i)) return;
    const std::string& name = fieldAt(i)->name;
    taken_.emplace_back(name + ".rows", outline.rows);
    taken_.emplace_back(name + ".columns", outline.columns);
    judgeWaiting();
}

void FieldJudge::judgeWaiting() {
    // A field judged now may size others that wait. One that breaks its sizes is a suspect as it would be
    // had it come after them.
    for (auto waiting = waiting_.begin(); waiting != waiting_.end();) {
        const Waiting done = *waiting;
        const Wanted::Field& field = *fieldAt(done.index);
        bool judged = false;
        try {
            judged = judgeSized(field, done.outline);
        } catch (const Misfit& misfit) {
            waiting = waiting_.erase(waiting);
            const std::ptrdiff_t at = waiting - waiting_.begin();
            suspect(field, done.outline, misfit);
            waiting = waiting_.begin() + at;
            continue;
        }
        if (!judged) {
            ++waiting;
            continue;
        }
        waiting_.erase(waiting);
        confirm(field, done.outline);
        takeDimensions(done.index, done.outline);
        judgeWaiting();
        return;
    }
    judgeHanded();
}

std::optional<std::uint64_t> FieldJudge::taken(const std::string& factor) const {
    using Taken = std::pair<std::string, std::uint64_t>;
    if (handedSizes_) {
        if (const auto own = std::ranges::find(*handedSizes_, factor, &Taken::first);
            own != handedSizes_->end())
            return own->second;
    }
    const auto found = std::ranges::find(taken_, factor, &std::pair<std::string, std::uint64_t>::first);
    if (found != taken_.end()) return found->second;
    const std::string_view field = std::string_view(factor).substr(0, factor.find('.'));
    const bool own = std::ranges::find(wanted_.fields, field, &Wanted::Field::name) != wanted_.fields.end();
    if (own || !enclosing_) return std::nullopt;
    return enclosing_->taken(factor);
}

std::optional<std::uint64_t> FieldJudge::dimension(const Size& size) const {
    if (size.isAny()) return UINT64_MAX;
    // Each factor is looked up once, here or in the records around: an element of a record array asks this
    // of the sizes of each of its fields and items.
    const std::vector<std::string>& factors = size.factors();
    std::array<std::uint64_t, 8> few{};
    std::vector<std::uint64_t> many(factors.size() > few.size() ? factors.size() : 0);
    const std::span<std::uint64_t> values = many.empty() ? std::span(few) : std::span(many);
    for (std::size_t i = 0; i < factors.size(); ++i) {
        const std::optional<std::uint64_t> value = taken(factors[i]);
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    return size.of([&](const std::string& factor) {
        return values[std::ranges::find(factors, factor) - factors.begin()];
    });
}

std::optional<Bound> FieldJudge::boundOf(const SizedBy& sized) const {
    const std::optional<std::uint64_t> rows = dimension(sized.rows);
    const std::optional<std::uint64_t> columns = dimension(sized.columns);
    if (!rows || !columns) return std::nullopt;
    return Bound{.rows = *rows,
                 .columns = *columns,
                 .rowsAtMost = sized.rows.isBound() || sized.rows.isAny(),
                 .columnsAtMost = sized.columns.isBound() || sized.columns.isAny(),
                 .orEmpty = sized.orEmpty,
                 .eitherWay = sized.eitherWay};
}

bool FieldJudge::fitsBeforeItsSizes(std::size_t i, const Outline& outline) {
    const Wanted::Field* field = fieldAt(i);
    if (!field || !field->sized) return false;
    // The dimensions that the fields of a few items that wait would give, taken for the while.
    const std::size_t taken = taken_.size();
    for (const Waiting& waiting : waiting_) {
        if (waiting.index == i || !measures(waiting.index) || waiting.outline.count() > mostItems) continue;
        const std::string& name = fieldAt(waiting.index)->name;
        taken_.emplace_back(name + ".rows", waiting.outline.rows);
        taken_.emplace_back(name + ".columns", waiting.outline.columns);
    }
    const std::optional<Bound> bound = boundOf(*field->sized);
    taken_.resize(taken);
    return bound && bound->fits(outline.boundRows(), outline.boundColumns());
}

bool FieldJudge::judgeSized(const Wanted::Field& field, const Outline& outline) const {
    const SizedBy* sized = field.sized ? &*field.sized : nullptr;
    if (!sized || (sized->orEmpty && outline.count() == 0)) return true;
    if (const std::optional<Bound> bound = boundOf(*sized)) {
        if (bound->fits(outline.boundRows(), outline.boundColumns())) return true;
        throw misfitOf(field.name, *sized, *bound, outline);
    }
    // A dimension whose sizes have come is judged at once, while the other waits for its own.
    if (!sized->eitherWay) {
        SizedBy known = *sized;
        (dimension(sized->rows) ? known.columns : known.rows) = Size::any();
        if (const std::optional<Bound> bound = boundOf(known);
            bound && !bound->fits(outline.boundRows(), outline.boundColumns()))
            throw misfitOf(field.name, known, *bound, outline);
    }
    return false;
}

std::pair<std::string, std::string> FieldJudge::measuresOf(const std::vector<std::string>& factors) const {
    // Each field that gives the dimensions, as far as they do, in the order of their sizes.
    std::vector<std::string> fields;
    for (const std::string& factor : factors) {
        const std::string name = factor.substr(0, factor.find('.'));
        if (std::ranges::find(fields, name) == fields.end()) fields.push_back(name);
    }
    std::string names;
    std::string measures;
    for (const std::string& name : fields) {
        const bool byRows = std::ranges::find(factors, name + ".rows") != factors.end();
        const bool byColumns = std::ranges::find(factors, name + ".columns") != factors.end();
        const std::uint64_t itsRows = *taken(name + ".rows");
        const std::uint64_t itsColumns = *taken(name + ".columns");
        const std::string_view between = names.empty() ? "" : ", ";
        names += fmt::format("{}{}", between, name);
        if (byRows && byColumns) {
            measures += fmt::format("{}{} is {} x {}", between, name, itsRows, itsColumns);
        } else {
            measures += fmt::format("{}{} has {}", between, name,
                                    byRows ? counted(itsRows, "row") : counted(itsColumns, "column"));
        }
    }
    return {names, measures};
}

Misfit FieldJudge::misfitOf(std::string_view field, const SizedBy& sized, const Bound& bound,
                            const Outline& outline) const {
    const std::uint64_t rows = outline.boundRows();
    const std::uint64_t columns = outline.boundColumns();
    const bool rowsBroken = !bound.rowsFit(rows);
    const bool columnsBroken = !bound.columnsFit(columns);
    // A count that gives a dimension says which is right; dimensions of other fields alone do not.
    std::vector<std::string> factors;
    for (const auto& [broken, size] : {std::pair{rowsBroken, &sized.rows}, {columnsBroken, &sized.columns}}) {
        if (!broken) continue;
        if (bound.eitherWay || !size->measuresOnly()) return shapeMisfit(field, bound, outline);
        for (const std::string& factor : size->factors()) factors.push_back(factor);
    }
    const auto [names, measured] = measuresOf(factors);
    const std::string measures = measured + ", ";
    const std::string_view unit = outline.holds == Outline::Holds::Text ? "character" : "column";
    const auto most = [](std::uint64_t dimension, bool atMost) {
        return fmt::format("{}{}", atMost ? "at most " : "", dimension);
    };
    std::string misfit;
    if (rowsBroken && columnsBroken) {
        misfit =
            fmt::format("{}and {} is {} x {}, where it should be {} x {}", measures, field, rows, columns,
                        most(bound.rows, bound.rowsAtMost), most(bound.columns, bound.columnsAtMost));
    } else if (rowsBroken) {
        misfit = fmt::format("{}and {} has {}, where it should have {}", measures, field,
                             counted(rows, "row"), most(bound.rows, bound.rowsAtMost));
    } else {
        misfit = fmt::format("{}and {} has {}, where it should have {}", measures, field,
                             counted(columns, unit), most(bound.columns, bound.columnsAtMost));
    }
    if (bound.orEmpty) misfit += ", or be empty";
    return Misfit(fmt::format("the fields {} and {} do not agree: {}", names, field, misfit));
}

}  // namespace brevak
