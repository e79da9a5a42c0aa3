#pragma once

#include "optimise/classifier/tuning_problem.h"
#include "optimise/evolution/genetic.h"
#include "optimise/evolution/strategy.h"

// The two searches that tune an ECF classifier.

namespace brevak::optimise {

/// The result of a search.
struct Best {
    double score = 0;     ///< the highest that was reported: a sum over the repeats
    Candidate candidate;  ///< the best of the last population, which need not be the one with that score
    SharedNetwork net;    ///< trained for that candidate; null if none was
};

/// The reasons why a search cannot be run.
std::vector<std::string> checkall(const TuningProblem& problem, const ESParm& parm);
std::vector<std::string> checkall(const TuningProblem& problem, const GAParm& parm);

/// The evolution strategy, for a problem with Coding::Genes.
Best es2(TuningProblem& problem, const ESParm& parm, const Search& search);

/// The genetic algorithm, for a problem with Coding::Bits.
Best ga2(TuningProblem& problem, const GAParm& parm, const Search& search);

}  // namespace brevak::optimise
