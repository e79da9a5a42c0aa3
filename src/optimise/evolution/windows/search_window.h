#pragma once

#include "optimise/evolution/search.h"
#include "shell/frame/module_window.h"

namespace brevak::optimise {

/// The controls that every optimiser has. The two algorithms' layouts tag them differently.
struct SearchControls {
    QAbstractButton* start;
    QAbstractButton* pause;
    QAbstractButton* resume;
    QAbstractButton* close;
    Axes* chart;
    QLabel* bestScore;
    QLabel* genomeLength;
    QLabel* generationsLeft;
    QLabel* individualsLeft;
    QLabel* hours;
    QLabel* minutes;
    QLabel* seconds;

    static SearchControls ofStrategy(const auto& ui) {
        return {.start = ui.pushbutton1,
                .pause = ui.pushbutton5,
                .resume = ui.pushbutton6,
                .close = ui.pushbutton7,
                .chart = ui.axes1,
                .bestScore = ui.text28,
                .genomeLength = ui.text32,
                .generationsLeft = ui.text30,
                .individualsLeft = ui.text31,
                .hours = ui.text25,
                .minutes = ui.text26,
                .seconds = ui.text27};
    }

    static SearchControls ofGenetic(const auto& ui) {
        return {.start = ui.pushbutton1,
                .pause = ui.pushbutton4,
                .resume = ui.pushbutton5,
                .close = ui.pushbutton3,
                .chart = ui.axes1,
                .bestScore = ui.text23,
                .genomeLength = ui.text30,
                .generationsLeft = ui.text28,
                .individualsLeft = ui.text29,
                .hours = ui.text25,
                .minutes = ui.text26,
                .seconds = ui.text27};
    }
};

/// The best score so far, and each generation's mean with its deviation, all divided by `repeats`.
Plot progressPlot(const ScoreHistory& history, const std::string& scoreLabel, double repeats = 1);

/// The frame of the optimisers: Start, Pause, Continue and Close, the counters and the progress chart.
///
/// A search only keeps its SearchState up to date. The window looks at that a few times a second, when the
/// search is paused and when it ends, so a fast search is not slowed by its display. The settings stay
/// usable meanwhile, for the next search.
class SearchWindow : public ModuleWindow {
protected:
    using ModuleWindow::ModuleWindow;

    /// Call once the layout is set up.
    void bindSearch(const SearchControls& controls);
    /// Disables `command` while a search runs or is paused, as the search would ignore it, with a tooltip
    /// that says so.
    void holdDuringSearch(QObject* command);
    /// Lets `button` ask for a data file and hands the name to `show`. The file is only noted, never read.
    void onNoteFile(QAbstractButton* button, const QString& extension, std::function<void(QString)> show);

    /// Start: reads the settings and, unless it refuses them, calls runSearch.
    virtual void pushbutton1_Callback() = 0;

    /// Runs `engine`. Each time the state is looked at, `show` displays what the frame does not: the best
    /// score, the chart and whatever else the window has.
    void runSearch(const std::function<void(const Search&)>& engine,
                   const std::function<void(const SearchState&)>& show);

    /// Shows each reason for refusing a search in turn. False when there is none.
    bool refuse(const std::vector<std::string>& reasons);

    const SearchControls& controls() const { return controls_; }

private:
    class Display;
    class Hold;

    void setPaused(bool paused);
    void showCounters(const SearchState& state) const;

    SearchControls controls_{};
    bool paused_ = false;
    std::vector<QObject*> heldDuringSearch_;
};

}  // namespace brevak::optimise
