#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "optimise/evolution/genetic.h"
#include "optimise/evolution/strategy.h"
#include "platform/ui/window.h"

// The settings of the two algorithms. Their tags are the same in both windows of an algorithm, so each
// `of` takes either layout. Each `read` throws a message for a box that holds no usable number.

namespace brevak::optimise {

using Buttons = std::vector<QAbstractButton*>;

/// A click on `clicked`, once it has turned that button over, switches `on` on and `off` off.
void interlock(Window& window, QAbstractButton* clicked, Buttons on, Buttons off);
/// A click on any of `group` leaves it the only one that is on.
void makeExclusive(Window& window, const Buttons& group);

/// A popup of three operators, of which the third works at an exact number of places, and its rate box.
struct RateControls {
    QComboBox* type;
    QLineEdit* number;

    /// Choosing an operator writes its usual rate into the box.
    void connect(Window& window, double expected, double exact) const;
    Rate read() const;
};

struct StrategyControls {
    QLineEdit* population;
    QLineEdit* generations;
    QLineEdit* offspring;
    QLineEdit* alpha;
    QComboBox* strategy;
    RateControls crossover;

    static StrategyControls of(const auto& ui) {
        return {ui.edit1, ui.edit2, ui.edit22, ui.edit19, ui.popupmenu2, {ui.popupmenu1, ui.edit35}};
    }

    void connect(Window& window) const;
    ESParm read(bool asexual) const;
};

struct GeneticControls {
    QLineEdit* generations;
    QLineEdit* population;
    QComboBox* replacement;
    QAbstractButton* elitism;
    QAbstractButton* asexual;
    QAbstractButton* rank;
    QAbstractButton* roulette;
    QAbstractButton* scaling;
    RateControls crossover;
    RateControls mutation;

    static GeneticControls of(const auto& ui) {
        return {.generations = ui.edit1,
                .population = ui.edit2,
                .replacement = ui.popupmenu1,
                .elitism = ui.checkbox1,
                .asexual = ui.checkbox2,
                .rank = ui.radiobutton5,
                .roulette = ui.radiobutton6,
                .scaling = ui.radiobutton16,
                .crossover = {ui.popupmenu2, ui.edit27},
                .mutation = {ui.popupmenu3, ui.edit28}};
    }

    /// Takes the usual rates of the mutation operators.
    void connect(Window& window, double expectedFlips, double exactFlips) const;
    GAParm read() const;
};

}  // namespace brevak::optimise
