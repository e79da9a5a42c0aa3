#pragma once

#include <array>
#include <span>

#include "optimise/evolution/population.h"
#include "platform/numeric/random.h"

// Making, crossing and mutating genomes.

namespace brevak::optimise {

using Children = std::array<Genome, 2>;

/// How often a crossover switches parents, or a mutation flips a bit, along one genome.
struct Rate {
    enum Kind {
        Expected,  ///< each gene has the chance `number` / length
        Exact      ///< at `places()` different genes, or at all of a shorter genome
    };
    Kind kind = Expected;
    double number = 1;

    /// The whole part of `number`, and at least 1.
    double places() const;
    /// Whether an exact rate asks for more places than a genome has.
    bool exceeds(std::size_t length) const { return kind == Exact && places() > static_cast<double>(length); }
};

/// The bits, most significant first, of a uniform number from 0 to 2^length - 1 that is rounded. A string too
/// long for one draw to fill takes a draw per bit.
Genome rga2_rand1(std::size_t length, Random& random);

/// Bits that are 0 or 1 with equal chance.
Genome randomBits(std::size_t length, Random& random);

/// The unsigned number that the bits write, the most significant first.
double bin2dec(std::span<const double> bits);

/// The first child copies the first parent and the second the second, but they change over at every gene
/// that `rate` picks, that gene included.
Children crossover(const Genome& first, const Genome& second, Rate rate, Random& random);

/// Flips the bits that `rate` picks.
void flipBits(Genome& bits, Rate rate, Random& random);

/// A step in a random direction, of a normal length with deviation `alpha`, reflected back into [0, 1].
void mutate(Genome& genes, double alpha, Random& random);

}  // namespace brevak::optimise
