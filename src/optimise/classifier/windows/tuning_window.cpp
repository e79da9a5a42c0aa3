#include "optimise/classifier/windows/tuning_window.h"

#include "platform/numeric/refusal.h"
#include "shell/frame/model_files.h"
#include "shell/frame/network_files.h"

namespace brevak::optimise {
namespace {

constexpr const char* scoreLabel = "Score(%)";
constexpr const char* networkVariable = "res";

Plot maskPlot(const arma::rowvec& mask) {
    constexpr Colour dropped{0.88, 0.9, 0.93};
    constexpr std::size_t halfOfTheMap = 32;
    Plot plot{.x = {.ticks = Ticks::numbered(mask.n_elem)},
              .y = {.ticks = Ticks{}},
              .colourMap = ColourMap(halfOfTheMap, dropped),
              .colourLimits = Range{0, 1},
              .colourBar = Axis{.ticks = Ticks{{0, 1}}}};
    plot.colourMap.resize(2 * halfOfTheMap, colours::standard);
    plot.add(Cells{.values = mask, .outlined = true});
    return plot;
}

}  // namespace

void TuningWindow::bindTuning(const TuningControls& tuning) {
    tuning_ = tuning;
    single_ = &addDatasetPanel({tuning.singleList});
    training_ = &addDatasetPanel({tuning.trainingList});
    test_ = &addDatasetPanel({tuning.testList});
    controls().chart->draw(progressPlot({}, scoreLabel));
}

void TuningWindow::onRefreshLists(QObject* command, QComboBox* noted) {
    // The selector does not last, so that a dataset which is only noted can be deleted.
    const auto fill = [this, noted] {
        const int kept = noted->currentIndex();
        DatasetSelector selector(workspace(), noted);
        if (kept >= 0) selector.select(kept);
    };
    fill();
    onRefresh(command);
    on(command, fill);
}

void TuningWindow::onNoteText(QAbstractButton* button, QLabel* name) {
    onNoteFile(button, ".txt", std::bind_front(&QLabel::setText, name));
}

void TuningWindow::loadNetwork() {
    auto network = loadModel<ecos::EcfNetwork>(*this, "Load Network", networkVariable,
                                               [](const auto& loaded) { loaded.check(); });
    if (!network) return;
    res_ = std::make_shared<const ecos::EcfNetwork>(std::move(*network));
    tuning_.extend->setChecked(false);
    tuning_.extend->setEnabled(false);
    showNetworkStatus();
}

void TuningWindow::clearNetwork() {
    res_ = nullptr;
    tuning_.extend->setEnabled(true);
    showNetworkStatus();
}

void TuningWindow::saveNetwork() {
    const SharedNetwork net = requiredBest().net;
    if (!net) throw Refusal("The best individual uses no input, so it has no network to save.");
    saveNetworkFile(*this, "Save Network", networkVariable, [&net] { return toValue(*net); });
}

std::optional<QString> TuningWindow::ratioFault() const {
    if (!tuning_.crossvalidate->isChecked() && !tuning_.singleSplit->isChecked()) return std::nullopt;
    const double ratio = numberIn(tuning_.ratio);
    if (ratio >= 1 && ratio <= 99) return std::nullopt;
    return "% Data Used For Testing must be less than 100% and greater than 1%";
}

std::vector<Dataset> TuningWindow::selectedDatasets() const {
    if (tuning_.singleFile->isChecked()) return {single_->required()};
    return {training_->required(), test_->required()};
}

TuningProblem TuningWindow::readProblem() {
    Tuned tuned{.Extend = tuning_.extend->isChecked()};
    for (std::size_t k = 0; k < tuned.fixed.size(); ++k) {
        if (!tuning_.evolve[k]->isChecked()) tuned.fixed[k] = numberIn(tuning_.values[k]);
    }

    const std::vector<Dataset> datasets = selectedDatasets();
    const bool single = datasets.size() == 1;
    Splitting splitting{.crossvalidate = tuning_.crossvalidate->isChecked()};
    if (single || splitting.crossvalidate) splitting.ratio = numberIn(tuning_.ratio);
    if (splitting.crossvalidate) splitting.crosstimes = wholeNumberIn(tuning_.crosstimes);
    return {single ? RunData(datasets[0].matrix(), splitting, workspace().random)
                   : RunData(datasets[0].matrix(), datasets[1].matrix(), splitting),
            tuned, coding_, res_};
}

void TuningWindow::clearPlots() {
    controls().chart->draw(progressPlot({}, scoreLabel));
    tuning_.mask->clear();
}

void TuningWindow::tune(const TuningProblem& problem, const std::function<Best(const Search&)>& engine,
                        bool roundedMeanwhile) {
    const auto repeats = static_cast<double>(problem.data().repeats());
    double shownScore = 0;
    const auto show = [&](const SearchState& state) {
        tuning_.status->setText(problem.stage() == TuningProblem::Stage::Training ? "Training..."
                                                                                  : "Testing...");
        tuning_.percentTested->setText(problem.hasTested() ? "100" : "0");
        if (state.best && state.best->score > shownScore) {
            shownScore = state.best->score;
            const double mean = shownScore / repeats;
            controls().bestScore->setText(toText(roundedMeanwhile ? std::round(mean) : mean));
            showCandidate(problem.genome(), *state.best);
        }
        Plot chart = progressPlot(state.history, scoreLabel, repeats);
        chart.zoom = coding_ == Coding::Genes && problem.genome().tuned().Extend;
        controls().chart->draw(std::move(chart));
    };

    controls().genomeLength->setText(toText(problem.genome().length()));
    try {
        runSearch([&](const Search& search) { best_ = engine(search); }, show);
    } catch (const std::exception&) {
        showNetworkStatus();
        throw;
    }
    controls().bestScore->setText(toText(best_->score / repeats));
    showNetworkStatus();
}

const Best& TuningWindow::requiredBest() const {
    if (!best_) throw Refusal("There is nothing to save until a search has finished.");
    return *best_;
}

void TuningWindow::showCandidate(const TuningGenome& genome, const Individual& individual) const {
    const Candidate candidate = genome.decode(individual.genes);
    for (std::size_t k = 0; k < candidate.params.size(); ++k) {
        if (!genome.tuned().fixed[k]) tuning_.values[k]->setText(toText(candidate.params[k]));
    }
    if (candidate.mask) tuning_.mask->draw(maskPlot(*candidate.mask));
}

void TuningWindow::showNetworkStatus() const {
    tuning_.status->setText(res_ ? "Network Loaded" : "No Network Loaded");
}

}  // namespace brevak::optimise
