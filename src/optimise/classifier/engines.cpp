#include "optimise/classifier/engines.h"

namespace brevak::optimise {
namespace {

constexpr std::size_t fewestGenerations = 2;
constexpr std::size_t fewestIndividuals = 4;
constexpr const char* smallPopulation = "Population must be 4 or more";

struct Check {
    bool fails;
    const char* reason;
};

std::vector<std::string> reasonsOf(std::initializer_list<Check> checks) {
    std::vector<std::string> reasons;
    for (const Check& check : checks) {
        if (check.fails) reasons.emplace_back(check.reason);
    }
    return reasons;
}

Check somethingEvolves(const TuningProblem& problem) {
    return {problem.genome().length() == 0, "Choose parameters to evolve"};
}

Check labelsAreClasses(const TuningProblem& problem) {
    return {!problem.data().isClassification(),
            "Data does not appear to be Classification data. Make sure all of the values in the last column "
            "are integers"};
}

Check networkFits(const TuningProblem& problem) {
    return {problem.loaded() && problem.loaded()->Ine != problem.data().inputs(),
            "Number of variables in data set not equal to number of inputs in the loaded network"};
}

Objective objectiveOf(TuningProblem& problem, const Search& search) {
    return {.evaluate =
                [&](Individual& individual) { problem.evaluate(individual, search.random, search.progress); },
            .threshold = 0};
}

Best resultOf(const TuningProblem& problem, const Population& last, const SearchState& state) {
    const Individual& winner = last.at(sort_score(last).back().row);
    return {state.best ? state.best->score : 0, problem.genome().decode(winner.genes),
            std::any_cast<SharedNetwork>(winner.model)};
}

}  // namespace

std::vector<std::string> checkall(const TuningProblem& problem, const ESParm& parm) {
    if (parm.NumEpochs < fewestGenerations) return {"Increase number of generations"};
    if (parm.NumIndStr % 2 == 1) return {"Must have even number of individuals in Population"};
    if (parm.offspring % 2 == 1) return {"Must have even number of individuals in Number of Offspring"};
    if (parm.NumIndStr < fewestIndividuals) return {smallPopulation};
    const Check enoughOffspring{
        parm.StrategyType == Strategy::Comma && parm.offspring < parm.NumIndStr,
        "Number of Offspring must be larger than the Population size when using the  Comma Strategy"};
    return reasonsOf(
        {somethingEvolves(problem), enoughOffspring, labelsAreClasses(problem), networkFits(problem)});
}

std::vector<std::string> checkall(const TuningProblem& problem, const GAParm& parm) {
    if (parm.NumEpochs < fewestGenerations) return {"increase number of generations"};
    if (parm.NumIndStr % 2 == 1) return {"must have even number of individuals in population"};
    if (parm.NumIndStr < fewestIndividuals) return {smallPopulation};
    return reasonsOf({somethingEvolves(problem), networkFits(problem), labelsAreClasses(problem)});
}

Best es2(TuningProblem& problem, const ESParm& parm, const Search& search) {
    const Population last = evolutionStrategy(objectiveOf(problem, search), problem.genome().length(), parm,
                                              SurvivorOrder::BestLast, search);
    return resultOf(problem, last, search.state);
}

Best ga2(TuningProblem& problem, const GAParm& parm, const Search& search) {
    const Objective objective = objectiveOf(problem, search);
    const auto Initialise = [&] { return problem.genome().Initialise(search.random); };
    SearchState& state = search.state;
    state.population = geneticAlgorithm(objective, Initialise, parm, BareWheel::DrawEvenly, search);
    if (parm.replacement == Replacement::SteadyState) report(state, objective, parm.NumEpochs);
    return resultOf(problem, state.population, state);
}

}  // namespace brevak::optimise
