#pragma once

#include "optimise/evolution/search.h"
#include "optimise/evolution/variation.h"

namespace brevak::optimise {

/// Who may survive a generation: the offspring alone, or their parents too.
enum class Strategy { Comma, Plus };

/// The settings of an evolution strategy.
struct ESParm {
    std::size_t NumIndStr = 10;  ///< population size
    std::size_t NumEpochs = 30;  ///< generations
    std::size_t offspring = 20;  ///< per generation; even, and enough to fill the population
    Strategy StrategyType = Strategy::Plus;
    bool asexual = false;  ///< both parents may be one individual
    double alpha = 0.3;    ///< mutation step
    Rate CrossoverR{Rate::Expected, 2};
};

/// How survivors are stored, which settles later ties between them.
enum class SurvivorOrder { BestFirst, BestLast };

/// Evolves genomes of `length` genes from a uniform start. A generation reports the population that it starts
/// with, so the last survivors, which are returned, have not been reported.
Population evolutionStrategy(const Objective& objective, std::size_t length, const ESParm& parm,
                             SurvivorOrder order, const Search& search);

}  // namespace brevak::optimise
