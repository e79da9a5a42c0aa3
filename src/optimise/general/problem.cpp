#include "optimise/general/problem.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "platform/files/record.h"
#include "platform/text/numbers.h"

namespace brevak::optimise {
namespace {

std::string lineOf(const ProblemVariable& variable, std::size_t number) {
    constexpr std::array names{"int", "real", "binary"};
    if (!variable.defined) return fmt::format("Var {}:", number);
    return fmt::format("Var {}:type:{}, range:{} to {}, bits: {}", number,
                       names.at(static_cast<std::size_t>(variable.type) - 1), int2str(variable.range.lower),
                       int2str(variable.range.upper), variable.bits);
}

/// A problem file. A save writes the variables' lines first; a load requires them, one per variable, takes
/// from each only whether its variable has been set, and makes them afresh from the other fields. A problem
/// without variables has none of the fields that describe them.
struct ProblemFile {
    std::size_t total_var = 0;
    std::optional<Value> info;       ///< a text with a row per variable
    std::optional<arma::mat> range;  ///< a row of lower and upper end per variable
    std::optional<arma::rowvec> bits;
    std::optional<arma::rowvec> var_type;
    std::string FitFunc;

    static void fields(auto& self, auto&& field) {
        field("total_var", self.total_var);
        field("info", self.info, SizedBy{"total_var", Size::any()});
        field("range", self.range, SizedBy{"total_var", 2}, onlyFinite);
        field("bits", self.bits, SizedBy{1, "total_var"});
        field("var_type", self.var_type, SizedBy{1, "total_var"});
        field("FitFunc", self.FitFunc);
    }
};

Value paddedRows(const std::vector<std::string>& lines) {
    if (lines.size() == 1) return lines.front();
    const std::size_t width = std::ranges::max(lines, {}, &std::string::size).size();
    List rows{.rows = lines.size(), .columns = 1};
    for (const std::string& line : lines) rows.items.emplace_back(fmt::format("{:<{}}", line, width));
    return rows;
}

/// Row `row` of a text of one or more rows, or nothing where it is no text.
std::string_view lineAt(const Value& lines, std::size_t row) {
    const Value* line = &lines;
    if (const auto* rows = lines.as<List>()) line = &rows->items.at(row);
    const auto* text = line->as<std::string>();
    return text ? std::string_view(*text) : std::string_view();
}

/// Whether `line` is that of a variable that has not been set, whatever blanks pad it.
bool isShortLine(std::string_view line, std::size_t number) {
    const std::size_t end = line.find_last_not_of(' ');
    return line.substr(0, end == std::string_view::npos ? 0 : end + 1) == lineOf(ProblemVariable{}, number);
}

bool allWholeWithin(const arma::rowvec& values, double lowest, double highest) {
    return arma::all(values == arma::round(arma::clamp(values, lowest, highest)));
}

void check(const ProblemFile& file) {
    if (file.FitFunc.size() > longestExpression)
        throw Misfit(fmt::format("its expression is longer than {} characters", longestExpression));
    const std::size_t count = file.total_var;
    if (count > mostVariables) throw Misfit("its number of variables is not usable");
    const bool described = file.info || file.range || file.bits || file.var_type;
    if (count == 0) {
        if (described) throw Misfit("it describes variables of a problem without any");
        return;
    }
    if (!file.info) throw missingField("info");
    if (!file.range) throw missingField("range");
    if (!file.bits) throw missingField("bits");
    if (!file.var_type) throw missingField("var_type");
    if (arma::size(*file.range) != arma::size(count, 2) || file.bits->n_elem != count ||
        file.var_type->n_elem != count) {
        throw Misfit("its ranges, bits and types are not one for each variable");
    }
    if (!allWholeWithin(*file.bits, 0, mostBits))
        throw Misfit(fmt::format("the field bits holds a number of bits that is not 0 to {}", mostBits));
    if (!allWholeWithin(*file.var_type, 1, 3))
        throw Misfit("the field var_type holds a type that is not 1, 2 or 3");
}

}  // namespace

std::vector<std::string> Problem::info() const {
    std::vector<std::string> lines;
    lines.reserve(variables.size());
    for (const ProblemVariable& variable : variables) lines.push_back(lineOf(variable, lines.size() + 1));
    return lines;
}

std::size_t countVariables(std::string_view expression) {
    const auto mentions = [&](char letter, std::size_t number) {
        return expression.find(fmt::format("{}{}", letter, number)) != std::string_view::npos;
    };
    std::size_t count = 1;
    while (mentions('X', count + 1) || mentions('x', count + 1)) ++count;
    return count;
}

Value problemRecord(const Problem& problem) {
    const std::size_t count = problem.variables.size();
    if (count == 0) return toValue(ProblemFile{.FitFunc = problem.FitFunc});

    arma::mat range(count, 2);
    arma::rowvec bits(count);
    arma::rowvec types(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ProblemVariable& variable = problem.variables[i];
        range.row(i) = arma::rowvec{variable.range.lower, variable.range.upper};
        bits(i) = static_cast<double>(variable.bits);
        types(i) = static_cast<double>(variable.type);
    }
    const ProblemFile file{count, paddedRows(problem.info()), range, bits, types, problem.FitFunc};
    // The lines come first in the file, as the list shows them above the rest.
    Record record = std::move(toValue(file).get<Record>());
    std::rotate(record.names.begin(), record.names.begin() + 1, record.names.begin() + 2);
    std::rotate(record.values.begin(), record.values.begin() + 1, record.values.begin() + 2);
    return record;
}

const Wanted& problemWanted() {
    return stored::wanted<ProblemFile>();
}

Problem problemFrom(const Value& record) {
    const auto file = fromValue<ProblemFile>(record);
    check(file);
    Problem problem{file.FitFunc};
    for (std::size_t i = 0; i < file.total_var; ++i) {
        ProblemVariable variable{static_cast<VarType>((*file.var_type)(i)),
                                 {(*file.range)(i, 0), (*file.range)(i, 1)},
                                 static_cast<std::size_t>((*file.bits)(i))};
        // A variable set to what a new one holds still has the line of a set one.
        variable.defined = variable != ProblemVariable{} || !isShortLine(lineAt(*file.info, i), i + 1);
        problem.variables.push_back(variable);
    }
    return problem;
}

}  // namespace brevak::optimise
