#include "optimise/general/engines.h"

#include <fmt/format.h>

namespace brevak::optimise {
namespace {

std::optional<std::string> checkVariables(const Problem& problem, Coding coding) {
    std::size_t number = 0;
    for (const ProblemVariable& variable : problem.variables) {
        ++number;
        if (coding == Coding::Bits && variable.bits == 0) {
            return fmt::format("Insufficient number of bits being used to define variable {}", number);
        }
        if (variable.range.lower == variable.range.upper) {
            return fmt::format("Range for variable {} must be greater than 0", number);
        }
    }
    return std::nullopt;
}

std::string tooMany(std::string_view places, std::size_t length) {
    return fmt::format("The number of {} must not exceed the genome length, which is {}", places, length);
}

}  // namespace

std::optional<std::string> genes_errorcheck(const Problem& problem, const ESParm& parm) {
    if (parm.StrategyType == Strategy::Comma && parm.offspring <= parm.NumIndStr) {
        return "If the comma strategy is being used, there must be more offspring than members of the "
               "population";
    }
    if (parm.offspring % 2 == 1) return "The number of offspring must be an even number";
    if (parm.NumIndStr % 2 == 1) return "Population must be an even number";
    if (auto fault = checkVariables(problem, Coding::Genes)) return fault;
    if (parm.NumIndStr == 0) return "Population must be 2 or more";
    const std::size_t length = genomeLength(problem, Coding::Genes);
    if (parm.CrossoverR.exceeds(length)) return tooMany("cut points", length);
    return std::nullopt;
}

std::optional<std::string> checkall(const Problem& problem, const GAParm& parm) {
    if (auto fault = checkVariables(problem, Coding::Bits)) return fault;
    const std::size_t fewest = parm.asexual && parm.replacement == Replacement::Generational ? 1 : 2;
    if (parm.NumIndStr < fewest) return fmt::format("Population must be {} or more", fewest);
    const std::size_t length = genomeLength(problem, Coding::Bits);
    if (parm.CrossoverR.exceeds(length)) return tooMany("cut points", length);
    if (parm.MutationR.exceeds(length)) return tooMany("flipped bits", length);
    return std::nullopt;
}

void genes2(const Problem& problem, const ESParm& parm, const Search& search) {
    evolutionStrategy(fitnessOf(problem, Coding::Genes), genomeLength(problem, Coding::Genes), parm,
                      SurvivorOrder::BestFirst, search);
}

void genga2(const Problem& problem, const GAParm& parm, const Search& search) {
    const auto Initialise = [&] { return rga2_rand1(genomeLength(problem, Coding::Bits), search.random); };
    geneticAlgorithm(fitnessOf(problem, Coding::Bits), Initialise, parm, BareWheel::Fail, search);
}

}  // namespace brevak::optimise
