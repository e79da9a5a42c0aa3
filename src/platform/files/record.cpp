#include "platform/files/record.h"

#include <algorithm>

namespace brevak {
namespace {

/// Judges a value for a helper that reads one kind; the content is of that kind once this has returned.
const Value& judged(const Value& value, const Wanted& wanted) {
    judge(wanted, outlineOf(value));
    return value;
}

}  // namespace

std::string Stored<std::string>::read(const Value& value) {
    // Its length has been judged with the whole, by the bound of its field where sizes give one.
    judge(stored::wanted<std::string>(), outlineOf(value), false);
    return value.empty() ? std::string() : *value.as<std::string>();
}

namespace stored {

MatrixView matrixIn(const Value& value) {
    judged(value, stored::wanted<arma::mat>());
    if (const auto* logical = value.as<Logical>()) return MatrixView(&logical->values);
    return value.as<arma::mat>();
}

double numberIn(const Value& value) {
    judged(value, stored::wanted<double>());
    return matrixIn(value)->at(0);
}

double wholeNumberIn(const Value& value, double lowest, double highest) {
    constexpr double largestExact = 0x1p53;
    const double number = numberIn(value);
    if (number != std::round(number)) throw Misfit("a whole number is expected");
    if (number < std::max(lowest, -largestExact) || number > std::min(highest, largestExact)) {
        throw Misfit("the number is out of range");
    }
    return number;
}

arma::vec vectorIn(const Value& value, bool row) {
    judged(value, row ? stored::wanted<arma::rowvec>() : stored::wanted<arma::vec>());
    return arma::vectorise(*matrixIn(value));
}

const Record& recordsIn(const Value& value) {
    static const Wanted records{.kind = Wanted::Kind::Records};
    return *judged(value, records).as<Record>();
}

const Record& singleRecordIn(const Value& value) {
    static const Wanted single{.kind = Wanted::Kind::Records, .shape = Wanted::Shape::Single};
    return *judged(value, single).as<Record>();
}

const List& listIn(const Value& value) {
    static const Wanted list{.kind = Wanted::Kind::List};
    return *judged(value, list).as<List>();
}

std::optional<arma::mat> takenMatrix(Value& value) {
    // An empty matrix is copied, which costs nothing.
    if (value.empty() || !std::as_const(value).as<arma::mat>()) return std::nullopt;
    return value.takeMatrix();
}

void requireBounds(const Wanted& record) {
    for (const Wanted::Field& field : record.fields) {
        const bool matrix =
            field.wanted.kind == Wanted::Kind::Numbers && field.wanted.shape != Wanted::Shape::Single;
        if (matrix && !field.sized) throw std::logic_error("The field " + field.name + " has no bound");
        // What a field takes is told before it is read, so that a reader judges it from its header.
        if (field.wanted.kind == Wanted::Kind::Anything && !field.sized)
            throw std::logic_error("The field " + field.name + " takes anything, unbounded");
        if (!field.sized) continue;
        if (const std::string& sum = field.sized->columnsSum; !sum.empty()) {
            const auto adding = std::ranges::find(record.fields, sum, &Wanted::Field::name);
            if (adding == record.fields.end() || adding->optional ||
                adding->wanted.kind != Wanted::Kind::Numbers)
                throw std::logic_error("The columns of " + field.name +
                                       " add up no numbers that are always there");
        }
        const SizedBy* item = field.sized->item();
        for (const Size* size : {&field.sized->rows, &field.sized->columns, item ? &item->rows : nullptr,
                                 item ? &item->columns : nullptr}) {
            if (!size) continue;
            for (const std::string& factor : size->factors()) {
                const std::size_t dot = factor.find('.');
                const auto sizing =
                    std::ranges::find(record.fields, factor.substr(0, dot), &Wanted::Field::name);
                // A name that the record lacks is a size of a record around it.
                if (sizing == record.fields.end()) continue;
                const bool whole = sizing->wanted.kind == Wanted::Kind::Numbers &&
                                   sizing->wanted.shape == Wanted::Shape::Single;
                if (&*sizing == &field || sizing->optional || (dot == std::string::npos && !whole)) {
                    throw std::logic_error(
                        "The size " + factor + " of " + field.name +
                        " is no whole number or dimension of another field that is always there");
                }
            }
        }
    }
}

Record recordArray(std::vector<Record> elements) {
    Record array{.rows = elements.empty() ? 0U : 1U, .columns = elements.size()};
    for (const Record& element : elements) {
        for (const std::string& name : element.names) {
            if (std::ranges::find(array.names, name) == array.names.end()) array.names.push_back(name);
        }
    }
    for (Record& element : elements) {
        for (const std::string& name : array.names) {
            const auto field = std::ranges::find(element.names, name);
            const bool present = field != element.names.end();
            array.values.push_back(present ? std::move(element.values[field - element.names.begin()])
                                           : Value{});
        }
    }
    return array;
}

}  // namespace stored
}  // namespace brevak
