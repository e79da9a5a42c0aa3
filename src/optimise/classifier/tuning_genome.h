#pragma once

#include <array>
#include <optional>

#include "optimise/evolution/decoding.h"

namespace brevak::optimise {

/// One entry each for minfield, maxfield, mf and mofn.
template <class T>
using PerParameter = std::array<T, 4>;

/// What a search may change.
struct Tuned {
    PerParameter<std::optional<double>> fixed;  ///< a parameter without a value here is evolved
    bool Extend = false;                        ///< so is a feature mask
};

/// What a genome stands for.
struct Candidate {
    PerParameter<double> params{};
    std::optional<arma::rowvec> mask;  ///< if evolved: 1 for each input that is kept, 0 for the others
};

/// The layout of a genome: the evolved parameters in their order, then a gene per input for the mask.
class TuningGenome {
public:
    TuningGenome(const Tuned& tuned, Coding coding, std::size_t inputs)
        : tuned_(tuned), coding_(coding), ExtendLen_(tuned.Extend ? inputs : 0) {}

    const Tuned& tuned() const { return tuned_; }
    Coding coding() const { return coding_; }
    std::size_t length() const;

    Candidate decode(const Genome& genome) const;
    /// A member of a genetic algorithm's first population.
    Genome Initialise(Random& random) const;

private:
    std::size_t genesOf(std::size_t parameter) const;

    Tuned tuned_;
    Coding coding_;
    std::size_t ExtendLen_;
};

}  // namespace brevak::optimise
