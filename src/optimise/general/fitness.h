#pragma once

#include "optimise/evolution/search.h"
#include "optimise/general/problem.h"

namespace brevak::optimise {

/// How a genome writes a problem's variables, which lie side by side in it.
enum class Coding {
    Genes,  ///< a gene from 0 to 1 for each number of a variable's value
    Bits    ///< each variable's own number of bits
};

std::size_t genomeLength(const Problem& problem, Coding coding);

/// The values of the variables side by side, a binary variable giving one per bit.
std::vector<double> decode(const Problem& problem, Coding coding, const Genome& genome);

/// Scores a genome by the problem's expression. Throws a message for the user when that cannot be evaluated.
Objective fitnessOf(const Problem& problem, Coding coding);

}  // namespace brevak::optimise
