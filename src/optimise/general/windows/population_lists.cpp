#include "optimise/general/windows/population_lists.h"

#include "platform/ui/controls.h"

namespace brevak::optimise {
namespace {

QString lineOf(const Problem& problem, Coding coding, const Individual& individual) {
    QStringList numbers;
    for (const double value : decode(problem, coding, individual.genes)) numbers << toText(value);
    return numbers.join("   ");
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
