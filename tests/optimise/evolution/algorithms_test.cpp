#include <gmock/gmock.h>
#include <numeric>

#include "optimise/evolution/genetic.h"
#include "optimise/evolution/strategy.h"

namespace brevak::optimise {
namespace {

using testing::ElementsAre;

class Algorithms : public testing::Test {
protected:
    static std::vector<int> birthsOf(const Population& population) {
        std::vector<int> births;
        for (const Individual& individual : population)
            births.push_back(std::any_cast<int>(individual.model));
        return births;
    }

    Population genetic(const Objective& objective, const GAParm& parm) {
        state = {};
        births = 0;
        return geneticAlgorithm(
            objective, [&] { return randomBits(30, random); }, parm, BareWheel::Fail, search);
    }

    SearchState state;
    Random random{1};
    Search search{state, random, Progress::none()};
    int births = 0;
    Objective flat{[this](Individual& individual) { individual.model = ++births; }};
    Objective ones{[this](Individual& individual) {
        individual.model = ++births;
        individual.score = std::accumulate(individual.genes.begin(), individual.genes.end(), 0.0);
    }};
};

TEST_F(Algorithms, StrategyBreaksTiesByPlaceInThePool) {
    const auto survivors = [&](Strategy strategy, SurvivorOrder order) {
        births = 0;
        const ESParm parm{.NumIndStr = 2, .NumEpochs = 1, .offspring = 4, .StrategyType = strategy};
        return birthsOf(evolutionStrategy(flat, 3, parm, order, search));
    };
    EXPECT_THAT(survivors(Strategy::Plus, SurvivorOrder::BestFirst), ElementsAre(2, 1));
    EXPECT_THAT(survivors(Strategy::Comma, SurvivorOrder::BestFirst), ElementsAre(6, 5));
    EXPECT_THAT(survivors(Strategy::Comma, SurvivorOrder::BestLast), ElementsAre(5, 6));
    EXPECT_THAT(birthsOf(state.population), ElementsAre(1, 2)) << "the last survivors are not reported";
}

TEST_F(Algorithms, ElitismNeverLosesTheBestEvenOfAnOddPopulation) {
    const Population last = genetic(ones, {.NumEpochs = 40, .NumIndStr = 5, .MutationR = {Rate::Exact, 15}});
    EXPECT_EQ(births, 200);
    EXPECT_EQ(sort_score(last).back().score, state.best->score);
    EXPECT_EQ(state.history.record.size(), 40U);
}

TEST_F(Algorithms, EverySchemeAndSelectionClimbs) {
    for (const Replacement replacement : {Replacement::Generational, Replacement::SteadyState}) {
        for (const bool rank : {true, false}) {
            genetic(ones, {.NumEpochs = 100, .replacement = replacement, .rank = rank, .Scaling = true});
            EXPECT_EQ(births, 2000);
            EXPECT_GE(state.best->score, 28);
            EXPECT_EQ(state.history.record.size(), replacement == Replacement::Generational ? 100U : 99U);
            EXPECT_EQ(state.generationsLeft, 0);
            EXPECT_EQ(state.individualsLeft, 0U);
        }
    }
}

}  // namespace
}  // namespace brevak::optimise
