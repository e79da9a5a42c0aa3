#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "optimise/evolution/selection.h"
#include "platform/numeric/progress.h"

namespace brevak::optimise {

/// The scores of a search, one entry per generation. NaN scores take no part.
struct ScoreHistory {
    std::vector<double> record;  ///< the best score so far
    std::vector<double> average;
    std::vector<double> deviation;
};

/// Enters a population as generation `generation` (from 1), over any earlier entry for it. The average and
/// its deviation are those of the finite scores.
void plotall(ScoreHistory& history, double bestscore, const Ranking& score, std::size_t generation);

struct TimeLeft {
    double hours = 0, minutes = 0, seconds = 0;
    bool operator==(const TimeLeft&) const = default;
};

/// What `generations` more will take if each lasts `seconds`, rounded down.
TimeLeft update_timer(std::int64_t generations, double seconds);

/// All that there is to see of a search. It is sound to read whenever the search pulses, and after it.
struct SearchState {
    std::int64_t generationsLeft = 0;
    std::size_t individualsLeft = 0;  ///< to be evaluated in this generation
    TimeLeft timeLeft;
    Population population;           ///< the latest that was reported
    std::optional<Individual> best;  ///< of all reported populations
    ScoreHistory history;
};

/// What a search works with besides its problem and settings.
struct Search {
    SearchState& state;
    Random& random;
    Progress& progress;
};

/// What is being maximised.
struct Objective {
    /// Fills in the score, and the model if there is one, for an individual's genes.
    std::function<void(Individual&)> evaluate;
    /// Only a score above this counts as a best.
    double threshold = -arma::datum::inf;
};

/// Ranks the state's population, keeps its best individual if that beats all before, and enters it into the
/// history as `generation`.
Ranking report(SearchState& state, const Objective& objective, std::size_t generation);

/// Evaluates `genes`, one of the individuals left in this generation, and pulses.
Individual evaluate(Genome genes, const Objective& objective, const Search& search);

}  // namespace brevak::optimise
