#pragma once

#include <array>
#include <vector>

#include "optimise/evolution/population.h"
#include "platform/numeric/random.h"

namespace brevak::optimise {

struct Ranked {
    double score;
    std::size_t row;  ///< in the population
};

/// From the worst to the best.
using Ranking = std::vector<Ranked>;

/// Two rows of a population.
using Pair = std::array<std::size_t, 2>;

/// Of equal scores the later row ranks higher. NaN ranks worst.
Ranking sort_score(const Population& population);

/// Two parents, mostly from the top of the ranking and never from its lowest tenth. Unless `asexual` they
/// differ, which takes two individuals.
Pair select_rank(const Ranking& score, bool asexual, Random& random);

/// Two different individuals to be replaced: the same draw from the other end.
Pair selectReplacees(const Ranking& score, Random& random);

/// Linear scaling of ascending scores that keeps their mean and makes the best 1.5 times the mean. A mean
/// that is not positive would turn the order round, so the scores are then first shifted to begin at 0. If
/// any comes out negative, all are shifted to begin at 1. Equal scores all become 1.
std::vector<double> scale(std::vector<double> scores);

/// What a roulette does when too few individuals have a share of the wheel.
enum class BareWheel { Fail, DrawEvenly };

/// Two parents, each with a chance in proportion to its score, or to its scaled score. NaN and -Inf have no
/// chance, and Inf that of the best finite score.
Pair select_roulette(const Ranking& score, bool scaling, bool asexual, BareWheel bare, Random& random);

}  // namespace brevak::optimise
