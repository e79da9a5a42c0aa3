#pragma once

#include "optimise/evolution/search.h"
#include "optimise/evolution/variation.h"

namespace brevak::optimise {

/// Whether a whole population is replaced at once, or two of its worst at a time.
enum class Replacement { Generational, SteadyState };

/// The settings of a genetic algorithm.
struct GAParm {
    std::size_t NumEpochs = 30;  ///< generations
    std::size_t NumIndStr = 20;  ///< population size
    Replacement replacement = Replacement::Generational;
    bool maintain = true;  ///< a generation's best takes the last place of the next
    bool asexual = false;  ///< both parents may be one individual
    bool rank = true;      ///< rank selection; otherwise the roulette wheel
    bool Scaling = false;  ///< of the scores on the wheel
    Rate CrossoverR{Rate::Expected, 2};
    Rate MutationR{Rate::Expected, 1};
};

/// Evolves the genomes that `Initialise` makes, one per call, and returns the last population that was
/// evaluated. A steady-state search reports before each of its steps, so that population has not been
/// reported; a generational search has reported it.
Population geneticAlgorithm(const Objective& objective, const std::function<Genome()>& Initialise,
                            const GAParm& parm, BareWheel bare, const Search& search);

}  // namespace brevak::optimise
