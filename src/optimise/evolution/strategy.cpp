#include "optimise/evolution/strategy.h"

#include <algorithm>

namespace brevak::optimise {
namespace {

Population Init_pop(const Objective& objective, std::size_t length, std::size_t size, const Search& search) {
    search.state.individualsLeft = size;
    Population population;
    while (population.size() < size) {
        Genome genes(length);
        for (double& gene : genes) gene = search.random.rand();
        population.push_back(evaluate(std::move(genes), objective, search));
    }
    return population;
}

Population breed(const Ranking& score, const Objective& objective, const ESParm& parm, const Search& search) {
    const Population& parents = search.state.population;
    search.state.individualsLeft = parm.offspring;
    Population offspring;
    for (std::size_t pair = 0; pair < parm.offspring / 2; ++pair) {
        const auto [first, second] = select_rank(score, parm.asexual, search.random);
        Children children =
            crossover(parents[first].genes, parents[second].genes, parm.CrossoverR, search.random);
        for (Genome& child : children) mutate(child, parm.alpha, search.random);
        for (Genome& child : children) offspring.push_back(evaluate(std::move(child), objective, search));
    }
    return offspring;
}

Population fittest(Population pool, std::size_t count, SurvivorOrder order) {
    const Ranking ranking = sort_score(pool);
    Population survivors;
    for (std::size_t i = 1; i <= count; ++i) {
        survivors.push_back(std::move(pool[ranking.at(ranking.size() - i).row]));
    }
    if (order == SurvivorOrder::BestLast) std::ranges::reverse(survivors);
    return survivors;
}

}  // namespace

Population evolutionStrategy(const Objective& objective, std::size_t length, const ESParm& parm,
                             SurvivorOrder order, const Search& search) {
    SearchState& state = search.state;
    state.generationsLeft = static_cast<std::int64_t>(parm.NumEpochs) - 1;
    Population survivors = Init_pop(objective, length, parm.NumIndStr, search);
    state.individualsLeft = parm.offspring;

    for (std::size_t generation = 1; generation <= parm.NumEpochs; ++generation) {
        arma::wall_clock clock;
        clock.tic();
        state.generationsLeft = static_cast<std::int64_t>(parm.NumEpochs - generation);
        state.population = std::move(survivors);
        Population pool = breed(report(state, objective, generation), objective, parm, search);
        if (parm.StrategyType == Strategy::Plus) {
            pool.insert(pool.end(), state.population.begin(), state.population.end());
        }
        survivors = fittest(std::move(pool), parm.NumIndStr, order);
        state.timeLeft = update_timer(state.generationsLeft, clock.toc());
        search.progress.pulse();
    }
    return survivors;
}

}  // namespace brevak::optimise
