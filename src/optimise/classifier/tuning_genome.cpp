#include "optimise/classifier/tuning_genome.h"

namespace brevak::optimise {
namespace {

struct Parameter {
    Bounds range;
    bool whole;
    std::size_t bits;

    double decode(std::span<const double> genes, Coding coding) const {
        if (coding == Coding::Bits) return range.realOfBits(genes);
        return whole ? range.wholeAt(genes.front()) : range.realAt(genes.front());
    }
};

constexpr PerParameter<Parameter> parameters{
    {{{0.01, 0.1}, false, 5}, {{0.11, 0.8}, false, 5}, {{1, 8}, true, 3}, {{1, 8}, true, 3}}};

}  // namespace

std::size_t TuningGenome::genesOf(std::size_t parameter) const {
    if (tuned_.fixed[parameter]) return 0;
    return coding_ == Coding::Bits ? parameters[parameter].bits : 1;
}

std::size_t TuningGenome::length() const {
    std::size_t genes = ExtendLen_;
    for (std::size_t k = 0; k < parameters.size(); ++k) genes += genesOf(k);
    return genes;
}

Candidate TuningGenome::decode(const Genome& genome) const {
    if (genome.size() != length()) throw std::logic_error("The genome does not fit the search.");
    Candidate candidate;
    std::span<const double> rest = genome;
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const std::optional<double> fixed = tuned_.fixed[k];
        candidate.params[k] = fixed ? *fixed : parameters[k].decode(rest.first(genesOf(k)), coding_);
        rest = rest.subspan(genesOf(k));
    }
    if (tuned_.Extend) std::ranges::transform(rest, candidate.mask.emplace(rest.size()).begin(), bitOf);
    return candidate;
}

Genome TuningGenome::Initialise(Random& random) const {
    Genome genome;
    const auto append = [&](const Genome& bits) { genome.insert(genome.end(), bits.begin(), bits.end()); };
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        if (genesOf(k) > 0) append(rga2_rand1(genesOf(k), random));
    }
    append(randomBits(ExtendLen_, random));
    return genome;
}

}  // namespace brevak::optimise
