#include <deque>
#include <gmock/gmock.h>

#include "optimise/evolution/search.h"
#include "optimise/evolution/variation.h"

namespace brevak::optimise {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;

/// Gives these numbers for both kinds of draw.
struct Draws : Random {
    Draws(std::initializer_list<double> list) : numbers(list) {}
    double rand() override {
        const double number = numbers.at(0);
        numbers.pop_front();
        return number;
    }
    double randn() override { return rand(); }
    std::deque<double> numbers;
};

Ranking rankingOf(const std::vector<double>& scores) {
    Population population;
    for (const double score : scores) population.push_back({.score = score});
    return sort_score(population);
}

TEST(Selection, RanksLaterRowsHigherAndNaNWorst) {
    std::vector<std::size_t> rows;
    for (const Ranked& entry : rankingOf({5, 7, 5, NAN, -INFINITY})) rows.push_back(entry.row);
    EXPECT_THAT(rows, ElementsAre(3, 4, 0, 2, 1));
}

TEST(Selection, DrawsRanksFromEitherEnd) {
    const Ranking score = rankingOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Draws distinct{0.577, 0.1, 0.578}, equal{0.577, 0.1}, replaced{0.1, 0.1, 0.9999};
    EXPECT_THAT(select_rank(score, false, distinct), ElementsAre(9, 8));
    EXPECT_THAT(select_rank(score, true, equal), ElementsAre(9, 9));
    EXPECT_THAT(selectReplacees(score, replaced), ElementsAre(0, 8));
}

TEST(Selection, ScalesWithoutTurningTheOrderRound) {
    EXPECT_THAT(scale({10, 20, 90}), Pointwise(DoubleNear(1e-12), {28, 32, 60}));
    EXPECT_THAT(scale({0, 100, 100, 100}), Pointwise(DoubleNear(1e-12), {1, 151, 151, 151}));
    EXPECT_THAT(scale({-9, -6, -3}), Pointwise(DoubleNear(1e-12), {1.5, 3.0, 4.5}));
    EXPECT_THAT(scale({-2, -2}), ElementsAre(1, 1));
}

TEST(Selection, RouletteAlwaysEnds) {
    const auto spin = [](const std::vector<double>& scores, BareWheel bare, Draws draws) {
        return select_roulette(rankingOf(scores), false, false, bare, draws);
    };
    EXPECT_THAT(spin({6, NAN, 1, 3}, BareWheel::Fail, {0.39, 0.14}), ElementsAre(3, 2));
    EXPECT_THAT(spin({-2, 1, 3, 4}, BareWheel::Fail, {0.01, 0.01}), ElementsAre(2, 3));
    EXPECT_THAT(spin({1e-300, 1}, BareWheel::Fail, {0.5, 0.5}), ElementsAre(1, 0));
    EXPECT_THAT(spin({0, 0, 5}, BareWheel::DrawEvenly, {0.1, 0.9}), ElementsAre(2, 1));
    EXPECT_THROW(spin({0, 0, 5}, BareWheel::Fail, {0.1, 0.9}), std::runtime_error);
    EXPECT_THROW(spin({-3, 1, 1}, BareWheel::Fail, {0.1, 0.9}), std::runtime_error);
}

TEST(Variation, ChangesParentsAtThePickedGenes) {
    const Genome first{1, 2, 3, 4}, second{5, 6, 7, 8};
    Draws switches{0.9, 0.49, 0.51, 0.1}, point{0.7}, points{0.1, 0.2, 0.6};
    EXPECT_EQ(crossover(first, second, {Rate::Expected, 2}, switches),
              (Children{{{1, 6, 7, 4}, {5, 2, 3, 8}}}));
    EXPECT_THAT(crossover(first, second, {Rate::Exact, 0.1}, point)[0], ElementsAre(1, 2, 7, 8));
    EXPECT_THAT(crossover(first, second, {Rate::Exact, 2.5}, points)[0], ElementsAre(5, 6, 3, 4));
}

TEST(Variation, FlipsAtMostEveryBit) {
    Random random(1);
    Genome bits{0, 1, 1};
    flipBits(bits, {Rate::Exact, 1e30}, random);
    EXPECT_THAT(bits, ElementsAre(1, 0, 0));
}

TEST(Variation, ReflectsAMutationIntoTheUnitRange) {
    for (const auto& [distance, gene] : {std::pair{0.35, 0.8}, {-0.4, 0.3}, {0.875, 0.75}, {-0.875, 0.25}}) {
        Draws draws{3, distance};
        Genome genes{0.5};
        mutate(genes, 2, draws);
        EXPECT_NEAR(genes[0], gene, 1e-12);
    }
}

TEST(Variation, RoundsOneDrawToAStringOfBits) {
    Draws draws{5.51 / 15, 5.4 / 15};
    EXPECT_THAT(rga2_rand1(4, draws), ElementsAre(0, 1, 1, 0));
    EXPECT_THAT(rga2_rand1(4, draws), ElementsAre(0, 1, 0, 1));
}

TEST(Progress, SumsUpAGenerationAndTheTimeLeft) {
    ScoreHistory history;
    plotall(history, 1, rankingOf({1}), 1);
    plotall(history, 90, rankingOf({50, 80, NAN, 85, 90}), 1);
    EXPECT_THAT(history.record, ElementsAre(90));
    EXPECT_THAT(history.average, ElementsAre(76.25));
    EXPECT_THAT(history.deviation, ElementsAre(DoubleNear(17.97, 0.005)));
    plotall(history, INFINITY, rankingOf({50, -INFINITY, INFINITY, 80, NAN, 85, 90}), 2);
    EXPECT_THAT(history.record, ElementsAre(90, INFINITY));
    EXPECT_THAT(history.average, ElementsAre(76.25, 76.25));
    EXPECT_THAT(history.deviation, ElementsAre(DoubleNear(17.97, 0.005), DoubleNear(17.97, 0.005)));
    EXPECT_EQ(update_timer(43, 86.65), (TimeLeft{1, 2, 5}));
    EXPECT_EQ(update_timer(1, 59.99), (TimeLeft{0, 0, 59}));
}

}  // namespace
}  // namespace brevak::optimise
