#include "optimise/evolution/genetic.h"

#include <algorithm>

#include "platform/numeric/refusal.h"

namespace brevak::optimise {
namespace {

class GeneticRun {
public:
    GeneticRun(const Objective& objective, const GAParm& parm, BareWheel bare, const Search& search)
        : objective_(objective), parm_(parm), bare_(bare), search_(search), state_(search.state) {
        state_.generationsLeft = static_cast<std::int64_t>(parm.NumEpochs);
        state_.individualsLeft = parm.NumIndStr;
        clock_.tic();
    }

    Population generational(std::vector<Genome> genomes) {
        for (std::size_t generation = 1; generation <= parm_.NumEpochs; ++generation) {
            evaluateAll(std::move(genomes), state_.population);
            genomes = nextGeneration(report(state_, objective_, generation));
            endGeneration();
        }
        return state_.population;
    }

    /// The first population counts as a generation, and so does every further one's worth of children.
    Population steadystate(std::vector<Genome> genomes) {
        Population population;
        evaluateAll(std::move(genomes), population);
        endGeneration();
        for (std::size_t generation = 1; generation < parm_.NumEpochs; ++generation) {
            state_.individualsLeft = parm_.NumIndStr;
            for (std::size_t step = 0; step < parm_.NumIndStr / 2; ++step) replaceTwo(population, generation);
            endGeneration();
        }
        return population;
    }

private:
    /// Overwrites `population` row by row.
    void evaluateAll(std::vector<Genome> genomes, Population& population) {
        state_.individualsLeft = genomes.size();
        for (std::size_t row = 0; row < genomes.size(); ++row) {
            Individual individual = evaluate(std::move(genomes[row]), objective_, search_);
            if (row == population.size()) population.emplace_back();
            population[row] = std::move(individual);
        }
    }

    /// Two children of the reported population.
    Children operations(const Ranking& score) {
        Random& random = search_.random;
        const auto [first, second] =
            parm_.rank ? select_rank(score, parm_.asexual, random)
                       : select_roulette(score, parm_.Scaling, parm_.asexual, bare_, random);
        const Population& parents = state_.population;
        Children children = crossover(parents[first].genes, parents[second].genes, parm_.CrossoverR, random);
        for (Genome& child : children) flipBits(child, parm_.MutationR, random);
        return children;
    }

    std::vector<Genome> nextGeneration(const Ranking& score) {
        std::vector<Genome> genomes;
        while (genomes.size() < parm_.NumIndStr) {
            for (Genome& child : operations(score)) genomes.push_back(std::move(child));
            search_.progress.pulse();
        }
        genomes.resize(parm_.NumIndStr);
        if (parm_.maintain) genomes.back() = state_.population[score.back().row].genes;
        return genomes;
    }

    void replaceTwo(Population& population, std::size_t generation) {
        state_.population = population;
        const Ranking score = report(state_, objective_, generation);
        Children children = operations(score);
        const Pair replacees = selectReplacees(score, search_.random);
        for (std::size_t i = 0; i < children.size(); ++i) {
            population[replacees[i]] = evaluate(std::move(children[i]), objective_, search_);
        }
    }

    void endGeneration() {
        state_.generationsLeft = std::max<std::int64_t>(state_.generationsLeft - 1, 0);
        state_.timeLeft = update_timer(state_.generationsLeft, clock_.toc());
        clock_.tic();
    }

    const Objective& objective_;
    const GAParm& parm_;
    BareWheel bare_;
    const Search& search_;
    SearchState& state_;
    arma::wall_clock clock_;  ///< times the current generation
};

}  // namespace

Population geneticAlgorithm(const Objective& objective, const std::function<Genome()>& Initialise,
                            const GAParm& parm, BareWheel bare, const Search& search) {
    if (parm.NumIndStr == 0) throw Refusal("The population is empty.");
    std::vector<Genome> genomes(parm.NumIndStr);
    std::ranges::generate(genomes, Initialise);
    GeneticRun run(objective, parm, bare, search);
    return parm.replacement == Replacement::Generational ? run.generational(std::move(genomes))
                                                         : run.steadystate(std::move(genomes));
}

}  // namespace brevak::optimise
