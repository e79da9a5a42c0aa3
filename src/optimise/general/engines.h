#pragma once

#include "optimise/evolution/genetic.h"
#include "optimise/evolution/strategy.h"
#include "optimise/general/fitness.h"

// The two searches for the maximum of a typed expression. What they find is in the search's state.

namespace brevak::optimise {

/// The first reason why a search cannot be run, if there is one.
std::optional<std::string> genes_errorcheck(const Problem& problem, const ESParm& parm);
std::optional<std::string> checkall(const Problem& problem, const GAParm& parm);

/// The evolution strategy, with Coding::Genes.
void genes2(const Problem& problem, const ESParm& parm, const Search& search);

/// The genetic algorithm, with Coding::Bits. Throws when the roulette wheel cannot find two parents.
void genga2(const Problem& problem, const GAParm& parm, const Search& search);

}  // namespace brevak::optimise
