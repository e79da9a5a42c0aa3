#pragma once

#include "optimise/evolution/search.h"
#include "optimise/general/problem.h"

namespace brevak::optimise {

std::size_t genomeLength(const Problem& problem, Coding coding);

/// The values of the variables side by side, a binary variable giving one per bit.
std::vector<double> decode(const Problem& problem, Coding coding, const Genome& genome);

/// Scores a genome by the problem's expression. Throws a message for the user when that cannot be evaluated.
Objective fitnessOf(const Problem& problem, Coding coding);

}  // namespace brevak::optimise
