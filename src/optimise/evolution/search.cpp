#include "optimise/evolution/search.h"

#include <cmath>

namespace brevak::optimise {

void plotall(ScoreHistory& history, double bestscore, const Ranking& score, std::size_t generation) {
    // A score that is NaN or infinite says nothing of the spread of the others, and would hide the average.
    double count = 0;
    double sum = 0;
    for (const Ranked& entry : score) {
        if (!std::isfinite(entry.score)) continue;
        ++count;
        sum += entry.score;
    }
    const double mean = sum / count;
    double squares = 0;
    for (const Ranked& entry : score) {
        if (std::isfinite(entry.score)) squares += (entry.score - mean) * (entry.score - mean);
    }

    const auto enter = [generation](std::vector<double>& series, double value) {
        series.resize(generation);
        series.back() = value;
    };
    enter(history.record, bestscore);
    enter(history.average, mean);
    enter(history.deviation, count > 1 ? std::sqrt(squares / (count - 1)) : 0);
}

TimeLeft update_timer(std::int64_t generations, double seconds) {
    const double left = std::floor(static_cast<double>(generations) * seconds);
    return {std::floor(left / 3600), std::floor(std::fmod(left, 3600) / 60), std::fmod(left, 60)};
}

Ranking report(SearchState& state, const Objective& objective, std::size_t generation) {
    const auto bestscore = [&] { return state.best ? state.best->score : objective.threshold; };
    Ranking score = sort_score(state.population);
    if (!score.empty() && score.back().score > bestscore()) state.best = state.population[score.back().row];
    plotall(state.history, bestscore(), score, generation);
    return score;
}

Individual evaluate(Genome genes, const Objective& objective, const Search& search) {
    Individual individual{std::move(genes)};
    objective.evaluate(individual);
    --search.state.individualsLeft;
    search.progress.pulse();
    return individual;
}

}  // namespace brevak::optimise
