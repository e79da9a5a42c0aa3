#pragma once

#include <QComboBox>

#include "optimise/classifier/engines.h"
#include "optimise/evolution/windows/search_window.h"

namespace brevak::optimise {

struct TuningControls {
    QComboBox* singleList;
    QComboBox* trainingList;
    QComboBox* testList;
    QAbstractButton* singleFile;
    QAbstractButton* singleSplit;
    QAbstractButton* crossvalidate;
    QLineEdit* ratio;
    QLineEdit* crosstimes;
    PerParameter<QAbstractButton*> evolve;
    PerParameter<QLineEdit*> values;  ///< fixed, or the best found for an evolved parameter
    QAbstractButton* extend;
    Axes* mask;
    QLabel* status;
    QLabel* percentTested;
};

/// What the two ECF optimisers share: their data, the parameters to tune, the loaded network and the result.
class TuningWindow : public SearchWindow {
protected:
    TuningWindow(Workspace& workspace, Coding coding) : SearchWindow(workspace), coding_(coding) {}

    /// Call after bindSearch.
    void bindTuning(const TuningControls& tuning);
    /// Refresh also fills `noted`, a list of the datasets that no search reads.
    void onRefreshLists(QObject* command, QComboBox* noted);
    void onNoteText(QAbstractButton* button, QLabel* name);

    void loadNetwork();
    void clearNetwork();
    void saveNetwork();

    /// What to tell the user if the test percentage is not usable.
    std::optional<QString> ratioFault() const;
    /// The single dataset, or the training and the test dataset.
    std::vector<Dataset> selectedDatasets() const;
    TuningProblem readProblem();
    void clearPlots();

    /// Runs `engine` on `problem`, showing its progress, and keeps its result. With `roundedMeanwhile` the
    /// best score is a whole number until the end.
    void tune(const TuningProblem& problem, const std::function<Best(const Search&)>& engine,
              bool roundedMeanwhile = false);

    const std::optional<Best>& best() const { return best_; }
    /// Throws a message before any search has finished.
    const Best& requiredBest() const;

private:
    void showCandidate(const TuningGenome& genome, const Individual& individual) const;
    void showNetworkStatus() const;

    Coding coding_;
    TuningControls tuning_{};
    DatasetSelector* single_ = nullptr;
    DatasetSelector* training_ = nullptr;
    DatasetSelector* test_ = nullptr;
    SharedNetwork res_;  ///< the loaded network, if any
    std::optional<Best> best_;
};

}  // namespace brevak::optimise
