#include "platform/files/judge.h"

#include <algorithm>
#include <fmt/format.h>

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

void judgeWithin(const Wanted& wanted, const Value& value, Pass& pass);

void judgeWhole(const Wanted& wanted, const Value& value, Pass& pass) {
    judge(wanted, outlineOf(value));
    judgeWithin(wanted, value, pass);
}

void judgeFields(const Wanted& wanted, const Record& record, Pass& pass) {
    const std::size_t count = record.names.size();
    FieldJudge fields(
        wanted, count, [&](std::size_t i) -> std::string_view { return record.names[i]; },
        record.rows* record.columns);
    for (std::size_t element = 0; element * count < record.values.size(); ++element) {
        fields.nextElement();
        for (std::size_t i = 0; i < count; ++i) {
            const Wanted* field = fields.wantedAt(i);
            if (!field) continue;
            const Value& value = record.values[element * count + i];
            const bool judged = fields.judge(i, outlineOf(value));
            if (!judged && pass.defer && !fields.sizes(i)) {
                pass.deferred = true;
                continue;
            }
            try {
                judgeWithin(*field, value, pass);
            } catch (const Misfit& misfit) {
                throw withinField(record.names[i], misfit);
            }
            if (fields.sizes(i)) fields.take(i, value);
        }
    }
}

/// The parts of a value that has been judged as a whole.
void judgeWithin(const Wanted& wanted, const Value& value, Pass& pass) {
    if (wanted.kind == Wanted::Kind::Anything) return;
    if (const auto* record = value.as<Record>()) judgeFields(wanted, *record, pass);
    if (const auto* list = value.as<List>()) {
        for (const Value& item : list->items) judgeWhole(wanted.item(), item, pass);
    }
}

}  // namespace

Outline outlineOf(const Value& value) {
    using Holds = Outline::Holds;
    if (const auto* matrix = value.as<arma::mat>()) return {Holds::Numbers, matrix->n_rows, matrix->n_cols};
    if (const auto* logical = value.as<Logical>()) {
        return {Holds::Numbers, logical->values.n_rows, logical->values.n_cols};
    }
    if (const auto* text = value.as<std::string>()) {
        return text->empty() ? Outline{Holds::Text} : Outline{Holds::Text, 1, 1};
    }
    if (const auto* record = value.as<Record>()) return {Holds::Records, record->rows, record->columns};
    const List& list = std::get<List>(value);
    return {Holds::List, list.rows, list.columns};
}

void judge(const Wanted& wanted, const Outline& outline) {
    using enum Wanted::Kind;
    using enum Wanted::Shape;
    using Holds = Outline::Holds;
    if (wanted.kind == Anything || (wanted.orEmpty && outline.count() == 0)) return;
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

void judgeValue(const Wanted& wanted, const Value& value) {
    Pass first{.defer = true};
    judgeWhole(wanted, value, first);
    if (!first.deferred) return;
    Pass second{.defer = false};
    judgeWhole(wanted, value, second);
}

Misfit missingField(std::string_view field) {
    return Misfit(fmt::format("the field {} is missing", field));
}

Misfit withinField(std::string_view field, const Misfit& misfit) {
    return Misfit(fmt::format("in {}, {}", field, misfit.what()));
}

Misfit shapeMisfit(std::string_view field, const SizedBy& sized, std::uint64_t rows, std::uint64_t columns) {
    const auto count = [](const Size& size, std::uint64_t dimension, std::string_view unit) {
        return fmt::format("{}{} {}", size.isBound() ? "at most " : "", dimension, unit);
    };
    std::string expected = sized.rows.isAny()      ? "should have " + count(sized.columns, columns, "columns")
                           : sized.columns.isAny() ? "should have " + count(sized.rows, rows, "rows")
                           : sized.rows.isBound() || sized.columns.isBound()
                               ? fmt::format("should have {} and {}", count(sized.rows, rows, "rows"),
                                             count(sized.columns, columns, "columns"))
                               : fmt::format("should be {} x {}", rows, columns);
    if (sized.orEmpty) expected += " or be empty";
    return Misfit(fmt::format("the field {} {}", field, expected));
}

FieldJudge::FieldJudge(const Wanted& wanted, std::size_t count,
                       const std::function<std::string_view(std::size_t)>& nameOf, std::uint64_t elements)
    : wanted_(wanted) {
    if (wanted.kind != Wanted::Kind::Records) return;
    fields_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto found = std::ranges::find(wanted.fields, nameOf(i), &Wanted::Field::name);
        if (found != wanted.fields.end()) fields_[i] = &*found;
    }
    if (elements == 0) return;
    for (const Wanted::Field& field : wanted.fields) {
        if (!field.optional && std::ranges::find(fields_, &field) == fields_.end())
            throw missingField(field.name);
    }
}

const Wanted* FieldJudge::wantedAt(std::size_t i) const {
    if (fields_.empty()) return &Wanted::Anything;
    return fields_[i] ? &fields_[i]->wanted : nullptr;
}

bool FieldJudge::sizes(std::size_t i) const {
    if (fields_.empty() || !fields_[i]) return false;
    const std::string& name = fields_[i]->name;
    return std::ranges::any_of(wanted_.fields, [&](const Wanted::Field& field) {
        if (!field.sized) return false;
        const auto names = [&](const Size& size) { return std::ranges::count(size.factors(), name) > 0; };
        return names(field.sized->rows) || names(field.sized->columns);
    });
}

void FieldJudge::nextElement() {
    taken_.clear();
    waiting_.clear();
}

bool FieldJudge::judge(std::size_t i, const Outline& outline) {
    if (fields_.empty() || !fields_[i]) return true;
    const Wanted::Field& field = *fields_[i];
    try {
        brevak::judge(field.wanted, outline);
    } catch (const Misfit& misfit) {
        throw withinField(field.name, misfit);
    }
    if (judgeSized(field, outline)) return true;
    waiting_.push_back({&field, outline});
    return false;
}

void FieldJudge::take(std::size_t i, const Value& value) {
    std::uint64_t size = 0;
    try {
        size = static_cast<std::uint64_t>(stored::wholeNumberIn(value, 0, 0x1p53));
    } catch (const Misfit& misfit) {
        throw withinField(fields_[i]->name, misfit);
    }
    taken_.emplace_back(fields_[i]->name, size);
    std::erase_if(waiting_,
                  [&](const Waiting& waiting) { return judgeSized(*waiting.field, waiting.outline); });
}

std::optional<std::uint64_t> FieldJudge::dimension(const Size& size) const {
    std::vector<std::uint64_t> sizes;
    for (const std::string& factor : size.factors()) {
        const auto found =
            std::ranges::find(taken_, factor, &std::pair<std::string_view, std::uint64_t>::first);
        if (found == taken_.end()) return std::nullopt;
        sizes.push_back(found->second);
    }
    return size.of(sizes);
}

bool FieldJudge::judgeSized(const Wanted::Field& field, const Outline& outline) const {
    if (!field.sized || (field.sized->orEmpty && outline.count() == 0)) return true;
    const std::optional<std::uint64_t> rows = dimension(field.sized->rows);
    const std::optional<std::uint64_t> columns = dimension(field.sized->columns);
    if (!rows || !columns) return false;
    if (field.sized->rows.fits(outline.rows, *rows) && field.sized->columns.fits(outline.columns, *columns)) {
        return true;
    }
    throw shapeMisfit(field.name, *field.sized, *rows, *columns);
}

}  // namespace brevak
