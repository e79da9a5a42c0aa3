#include "optimise/evolution/variation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevak::optimise {
namespace {

/// For each gene, whether `rate` picks it.
std::vector<char> pickGenes(std::size_t length, Rate rate, Random& random) {
    const auto genes = static_cast<double>(length);
    std::vector<char> picked(length);
    if (rate.kind == Rate::Expected) {
        const double chance = rate.number / genes;
        for (char& pick : picked) pick = random.rand() < chance;
        return picked;
    }
    for (auto missing = static_cast<std::size_t>(std::min(rate.places(), genes)); missing > 0;) {
        char& pick = picked[static_cast<std::size_t>(std::ceil(random.rand() * genes)) - 1];
        if (!std::exchange(pick, true)) --missing;
    }
    return picked;
}

double reflected(double gene) {
    if (gene < 0) return std::fmod(-gene, 1);
    return gene > 1 ? 1 - std::fmod(gene, 1) : gene;
}

}  // namespace

double Rate::places() const {
    return std::max(std::floor(number), 1.0);
}

Genome rga2_rand1(std::size_t length, Random& random) {
    if (length >= std::numeric_limits<double>::digits) return randomBits(length, random);
    const auto largest = static_cast<double>((std::uint64_t{1} << length) - 1);
    const auto code = static_cast<std::uint64_t>(std::round(largest * random.rand()));
    Genome bits(length);
    for (std::size_t i = 0; i < length; ++i) bits[i] = static_cast<double>((code >> (length - 1 - i)) & 1);
    return bits;
}

Genome randomBits(std::size_t length, Random& random) {
    Genome bits(length);
    for (double& bit : bits) bit = std::floor(2 * random.rand());
    return bits;
}

double bin2dec(std::span<const double> bits) {
    double number = 0;
    for (const double bit : bits) number = 2 * number + bit;
    return number;
}

Children crossover(const Genome& first, const Genome& second, Rate rate, Random& random) {
    const std::vector<char> switches = pickGenes(first.size(), rate, random);
    Children children{first, second};
    bool crossed = false;
    for (std::size_t i = 0; i < switches.size(); ++i) {
        if (switches[i]) crossed = !crossed;
        if (crossed) std::swap(children[0][i], children[1].at(i));
    }
    return children;
}

void flipBits(Genome& bits, Rate rate, Random& random) {
    const std::vector<char> flips = pickGenes(bits.size(), rate, random);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (flips[i]) bits[i] = 1 - bits[i];
    }
}

void mutate(Genome& genes, double alpha, Random& random) {
    const arma::vec direction = arma::normalise(random.normalMatrix(genes.size(), 1));
    const double distance = random.randn();
    for (std::size_t i = 0; i < genes.size(); ++i) {
        genes[i] = reflected(genes[i] + direction[i] * distance * alpha);
    }
}

}  // namespace brevak::optimise
