#pragma once

#include <any>
#include <vector>

namespace brevak::optimise {

/// Genes from 0 to 1 for an evolution strategy; bits, as the numbers 0 and 1, for a genetic algorithm.
using Genome = std::vector<double>;

struct Individual {
    Genome genes;
    double score = 0;  ///< higher is better
    std::any model;    ///< whatever the evaluation built on its way to the score
};

using Population = std::vector<Individual>;

}  // namespace brevak::optimise
