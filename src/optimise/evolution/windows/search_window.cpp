#include "optimise/evolution/windows/search_window.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <chrono>

#include "platform/ui/choosers.h"

namespace brevak::optimise {
namespace {

/// The bars of a long search run together, so they are pale, and beyond one to a pixel some are left out:
/// painting them all would take longer than the search.
ErrorBars spreadOf(const arma::vec& average, const arma::vec& deviation) {
    constexpr Colour pale{0.6, 0.73, 0.86};
    constexpr arma::uword mostBars = 1000;
    const arma::uword last = average.n_elem - 1;
    const arma::uvec shown = arma::regspace<arma::uvec>(0, last / mostBars + 1, last);
    return {.x = arma::conv_to<arma::vec>::from(shown + 1),
            .y = average(shown),
            .error = deviation(shown),
            .colour = pale};
}

}  // namespace

Plot progressPlot(const ScoreHistory& history, const std::string& scoreLabel, double repeats) {
    Plot plot{.x = {.label = "Generations"}, .y = {.label = scoreLabel}};
    if (history.record.empty()) return plot;
    const arma::vec average = arma::vec(history.average) / repeats;
    plot.add(spreadOf(average, arma::vec(history.deviation) / repeats));
    // Wide enough to show on both sides of an average that has caught up with it.
    plot.add(Line{
        .y = arma::vec(history.record) / repeats, .colour = colours::magenta, .width = 3, .name = "Best"});
    plot.add(Line{.y = average, .name = "Average"});
    return plot;
}

/// The Progress of one search: shows its state when that is due, and holds it while the window is paused.
class SearchWindow::Display : public Progress {
public:
    Display(SearchWindow& window, std::function<void()> show) : window_(window), show_(std::move(show)) {}

    void pulse() override {
        if (Clock::now() >= due_) {
            show_();
            due_ = Clock::now() + interval;
        }
        window_.progress().pulse();
        if (window_.paused_) {
            show_();
            window_.waitUntil([this] { return !window_.paused_; });
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds interval{80};

    SearchWindow& window_;
    std::function<void()> show_;
    Clock::time_point due_;
};

/// Keeps the held commands disabled, with a tooltip that says why, for as long as it lasts.
class SearchWindow::Hold {
public:
    explicit Hold(const std::vector<QObject*>& commands) {
        for (QObject* command : commands) {
            held_.push_back({command, command->property("enabled").toBool(), command->property("toolTip")});
            command->setProperty("enabled", false);
            command->setProperty("toolTip", "Not available while a search runs or is paused.");
        }
    }
    ~Hold() {
        for (const Held& held : held_) {
            if (!held.command) continue;
            held.command->setProperty("enabled", held.enabled);
            held.command->setProperty("toolTip", held.toolTip);
        }
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    struct Held {
        QPointer<QObject> command;
        bool enabled;
        QVariant toolTip;
    };
    std::vector<Held> held_;
};

void SearchWindow::holdDuringSearch(QObject* command) {
    heldDuringSearch_.push_back(command);
    if (auto* item = qobject_cast<QAction*>(command)) {
        for (QObject* shown : item->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(shown)) menu->setToolTipsVisible(true);
        }
    }
}

void SearchWindow::bindSearch(const SearchControls& controls) {
    controls_ = controls;
    allowWhileBusy(centralWidget());
    on(controls.start, &SearchWindow::pushbutton1_Callback);
    on(controls.pause, std::bind_front(&SearchWindow::setPaused, this, true), WhileBusy::Allow);
    on(controls.resume, std::bind_front(&SearchWindow::setPaused, this, false), WhileBusy::Allow);
    on(controls.close, &SearchWindow::dismiss, WhileBusy::Allow);
}

void SearchWindow::onNoteFile(QAbstractButton* button, const QString& extension,
                              std::function<void(QString)> show) {
    holdDuringSearch(button);
    on(button, [this, extension, show = std::move(show)] {
        if (const auto file = uigetfile(*this, "Select the Data File", extension)) {
            show(toText(file->filename()));
        }
    });
}

void SearchWindow::runSearch(const std::function<void(const Search&)>& engine,
                             const std::function<void(const SearchState&)>& show) {
    setPaused(false);
    SearchState state;
    const auto showAll = [&] {
        showCounters(state);
        show(state);
    };
    Display display(*this, showAll);
    const Hold hold(heldDuringSearch_);
    try {
        engine({state, workspace().random, display});
    } catch (const std::exception&) {
        showAll();
        throw;
    }
    showAll();
}

bool SearchWindow::refuse(const std::vector<std::string>& reasons) {
    for (const std::string& reason : reasons) uiwait(errordlg(*this, toText(reason)));
    return !reasons.empty();
}

void SearchWindow::setPaused(bool paused) {
    paused_ = paused;
    QAbstractButton* spent = paused ? controls_.pause : controls_.resume;
    QAbstractButton* next = paused ? controls_.resume : controls_.pause;
    next->setEnabled(true);
    if (spent->hasFocus()) next->setFocus();  // or it would move on to Close
    spent->setEnabled(false);
}

void SearchWindow::showCounters(const SearchState& state) const {
    controls_.generationsLeft->setText(toText(state.generationsLeft));
    controls_.individualsLeft->setText(toText(state.individualsLeft));
    controls_.hours->setText(toText(state.timeLeft.hours));
    controls_.minutes->setText(toText(state.timeLeft.minutes));
    controls_.seconds->setText(toText(state.timeLeft.seconds));
}

}  // namespace brevak::optimise
