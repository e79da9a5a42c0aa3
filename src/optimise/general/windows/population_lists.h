#pragma once

#include <QAbstractButton>

#include "optimise/general/fitness.h"
#include "platform/ui/list_box.h"

namespace brevak::optimise {

/// The lists of the population's values and of the best individual's, each with the box that switches it on.
struct PopulationLists {
    ListBox* population;
    ListBox* best;
    QAbstractButton* showPopulation;
    QAbstractButton* showBest;

    static PopulationLists of(const auto& ui) {
        return {ui.LSTpopdisplay, ui.LSTpopbest, ui.CHKvispop, ui.CHKvisbest};
    }

    void clear() const;
    /// A list that is switched off keeps what it shows.
    void show(const Problem& problem, Coding coding, const SearchState& state) const;
};

}  // namespace brevak::optimise
