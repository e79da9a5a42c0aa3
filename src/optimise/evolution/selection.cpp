#include "optimise/evolution/selection.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "platform/numeric/refusal.h"

namespace brevak::optimise {
namespace {

double total(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

double mean(const std::vector<double>& values) {
    return total(values) / static_cast<double>(values.size());
}

void shift(std::vector<double>& values, double amount) {
    for (double& value : values) value += amount;
}

/// A position in a ranking of `count`.
std::size_t drawRank(std::size_t count, Random& random) {
    const auto size = static_cast<double>(count);
    const double fromTop = std::pow(random.rand(), 4) * 0.9 + 0.0001;
    return static_cast<std::size_t>(size - fromTop * size + 1) - 1;
}

Pair drawRanks(std::size_t count, bool mayBeEqual, Random& random) {
    if (count < (mayBeEqual ? 1U : 2U)) throw Refusal("The population is too small to breed.");
    const std::size_t first = drawRank(count, random);
    std::size_t second = drawRank(count, random);
    while (!mayBeEqual && second == first) second = drawRank(count, random);
    return {first, second};
}

/// Each position's share of the wheel. The finger runs from 0 to the sum of all scores, so negative scores
/// use up the shares of the lowest positive ones.
std::vector<double> wheelShares(const Ranking& score, bool scaling) {
    std::vector<double> shares;
    for (const Ranked& entry : score) {
        if (std::isfinite(entry.score)) {
            shares.push_back(entry.score);
        } else if (entry.score > 0) {
            shares.push_back(shares.empty() ? 1 : shares.back());
        }
    }
    if (scaling) shares = scale(std::move(shares));

    double debt = 0;
    for (double& share : shares) {
        const double balance = share - debt;
        share = std::max(balance, 0.0);
        debt = std::max(-balance, 0.0);
    }
    shares.insert(shares.begin(), score.size() - shares.size(), 0);
    return shares;
}

/// A position other than `taken`. Removing its share gives the same chances as drawing until another one
/// comes up, but ends however small the other shares are.
std::size_t spin(std::vector<double> shares, std::optional<std::size_t> taken, BareWheel bare,
                 Random& random) {
    if (taken) shares[*taken] = 0;
    if (!(total(shares) > 0)) {
        if (bare == BareWheel::Fail) {
            throw Refusal(
                "The roulette wheel cannot find enough parents with a positive score. Use fitness scaling "
                "or rank selection.");
        }
        std::ranges::fill(shares, 1);
        if (taken) shares[*taken] = 0;
    }

    const double finger = random.rand() * total(shares);
    double sum = 0;
    std::size_t position = 0;
    for (; position + 1 < shares.size(); ++position) {
        sum += shares[position];
        if (sum > 0 && sum >= finger) break;
    }
    return position;
}

}  // namespace

Ranking sort_score(const Population& population) {
    Ranking ranking(population.size());
    for (std::size_t row = 0; row < ranking.size(); ++row) ranking[row] = {population[row].score, row};
    std::ranges::stable_sort(ranking, [](const Ranked& a, const Ranked& b) {
        return a.score < b.score || (std::isnan(a.score) && !std::isnan(b.score));
    });
    return ranking;
}

Pair select_rank(const Ranking& score, bool asexual, Random& random) {
    const auto [first, second] = drawRanks(score.size(), asexual, random);
    return {score[first].row, score[second].row};
}

Pair selectReplacees(const Ranking& score, Random& random) {
    const auto [first, second] = drawRanks(score.size(), false, random);
    return {score[score.size() - 1 - first].row, score[score.size() - 1 - second].row};
}

std::vector<double> scale(std::vector<double> scores) {
    constexpr double Cmult = 1.5;
    if (scores.empty()) return scores;
    if (mean(scores) <= 0) shift(scores, -scores.front());

    const double favg = mean(scores);
    const double fmax = scores.back();
    const double delta = fmax - favg;
    if (scores.front() == fmax || !(delta > 0)) return std::vector<double>(scores.size(), 1);

    const double a = favg * (Cmult - 1) / delta;
    const double b = favg * (fmax - Cmult * favg) / delta;
    for (double& score : scores) score = a * score + b;
    if (scores.front() < 0) shift(scores, 1 - scores.front());
    return scores;
}

Pair select_roulette(const Ranking& score, bool scaling, bool asexual, BareWheel bare, Random& random) {
    const std::vector<double> shares = wheelShares(score, scaling);
    const std::size_t first = spin(shares, std::nullopt, bare, random);
    const std::size_t second = spin(shares, asexual ? std::nullopt : std::optional(first), bare, random);
    return {score.at(first).row, score.at(second).row};
}

}  // namespace brevak::optimise
