#include "optimise/evolution/windows/settings.h"

#include "platform/ui/controls.h"

namespace brevak::optimise {
namespace {

constexpr int exactItem = 2;
constexpr double usualSwitches = 2;
constexpr double usualCutPoints = 0.1;
constexpr arma::uword mostIndividuals = 1'000'000;

/// The engines have their own words for counts that are too small.
arma::uword individualsIn(const QLineEdit* box) {
    return wholeNumberIn(box, 0, mostIndividuals);
}

}  // namespace

void interlock(Window& window, QAbstractButton* clicked, Buttons on, Buttons off) {
    const auto apply = [on = std::move(on), off = std::move(off)] {
        for (QAbstractButton* button : on) button->setChecked(true);
        for (QAbstractButton* button : off) button->setChecked(false);
    };
    window.on(clicked, apply, Window::WhileBusy::Allow);
}

void makeExclusive(Window& window, const Buttons& group) {
    for (QAbstractButton* member : group) {
        Buttons others = group;
        std::erase(others, member);
        interlock(window, member, {member}, others);
    }
}

void RateControls::connect(Window& window, double expected, double exact) const {
    const auto fill = [*this, expected, exact] {
        number->setText(toText(type->currentIndex() == exactItem ? exact : expected));
    };
    window.on(type, fill, Window::WhileBusy::Allow);
}

Rate RateControls::read() const {
    return {type->currentIndex() == exactItem ? Rate::Exact : Rate::Expected, numberIn(number)};
}

void StrategyControls::connect(Window& window) const {
    crossover.connect(window, usualSwitches, usualCutPoints);
}

ESParm StrategyControls::read(bool asexual) const {
    return {.NumIndStr = individualsIn(population),
            .NumEpochs = wholeNumberIn(generations, 0),
            .offspring = individualsIn(offspring),
            .StrategyType = strategy->currentIndex() == 0 ? Strategy::Comma : Strategy::Plus,
            .asexual = asexual,
            .alpha = numberIn(alpha),
            .CrossoverR = crossover.read()};
}

void GeneticControls::connect(Window& window, double expectedFlips, double exactFlips) const {
    crossover.connect(window, usualSwitches, usualCutPoints);
    mutation.connect(window, expectedFlips, exactFlips);
    interlock(window, rank, {}, {roulette, scaling});
    interlock(window, roulette, {scaling}, {rank});
    interlock(window, scaling, {roulette}, {rank});
}

GAParm GeneticControls::read() const {
    return {.NumEpochs = wholeNumberIn(generations, 0),
            .NumIndStr = individualsIn(population),
            .replacement =
                replacement->currentIndex() == 0 ? Replacement::Generational : Replacement::SteadyState,
            .maintain = elitism->isChecked(),
            .asexual = asexual->isChecked(),
            .rank = rank->isChecked(),
            .Scaling = scaling->isChecked(),
            .CrossoverR = crossover.read(),
            .MutationR = mutation.read()};
}

}  // namespace brevak::optimise
