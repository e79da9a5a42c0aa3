#include "optimise/general/windows/population_lists.h"

#include "platform/ui/controls.h"

namespace brevak::optimise {
namespace {

/// The characters that a value of `variable` is given. It follows from the settings alone, so that the lines
/// align without all being formatted.
qsizetype columnWidth(const ProblemVariable& variable) {
    constexpr qsizetype usualReal = std::string_view("-0.012345").size();
    if (variable.type == VarType::Binary) return 1;
    const qsizetype ends = std::max(toText(variable.range.lower).size(), toText(variable.range.upper).size());
    return variable.type == VarType::Int ? ends : std::max(ends, usualReal);
}

QString lineOf(const Problem& problem, Coding coding, const Individual& individual) {
    const std::vector<double> values = decode(problem, coding, individual.genes);
    auto value = values.begin();
    QStringList columns;
    for (const ProblemVariable& variable : problem.variables) {
        QStringList numbers;
        for (std::size_t i = 0; i < variable.width(); ++i) numbers << toText(*value++);
        columns << numbers.join(' ').rightJustified(columnWidth(variable));
    }
    return columns.join("  ");
}

}  // namespace

void PopulationLists::clear() const {
    population->setLines({" "});
    best->setLines({" "});
}

void PopulationLists::show(const Problem& problem, Coding coding, const SearchState& state) const {
    if (showBest->isChecked() && state.best) best->setLines({lineOf(problem, coding, *state.best)});
    if (showPopulation->isChecked() && !state.population.empty()) {
        population->setLines(state.population.size(),
                             [problem, coding, individuals = state.population](std::size_t row) {
                                 return lineOf(problem, coding, individuals[row]);
                             });
    }
}

}  // namespace brevak::optimise
