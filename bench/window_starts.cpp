#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "budget.h"
#include "module_windows.h"
#include "platform/numeric/random.h"
#include "support/fixtures.h"
#include "support/windows/any_module.h"
#include "support/windows/scripted_user.h"

// Start in the windows of least squares, as a user presses it, against the fastest run on one thread: on the
// cores that the benchmark program may use with nothing else on them, and on the last three of them with
// busy processes on two, there all along or joining 0.3 s into the run.

namespace brevak {
namespace {

using namespace std::chrono_literals;

struct StartedWindow {
    const char* name;
    const char* module;
    arma::uword rows, columns;  ///< of normal values, the last column the target
    arma::uword classes;        ///< of the target, or 0 for a value
    arma::uword folds;          ///< of a cross-validation, or 0 for a window that trains itself
    double budget;              ///< ms of the slowest run with the threads on three idle cores
};

/// A window on the data, with what must come before its Start done: for cross-validation, the sessions of
/// linear regression in `folds` folds, every one of which the Start runs.
class Started {
public:
    explicit Started(const StartedWindow& run)
        : run_(run), opened_(run.module, normalData(run.rows, run.columns, run.classes)) {
        if (run.folds == 0) return;
        const test::AnyModule& window = opened_.window();
        test::ScriptedUser& user = opened_.user();
        window.choose("availabledatasets", "data");
        user.answerItems({run.classes > 0 ? "Classification" : "Prediction"});
        user.answerItems({"Multiple Linear Regression"});
        user.answerItems({"K-Fold", "Interleave"});
        user.answerItems({std::to_string(run.folds)});
        user.answerItems({"Inductive"});
        if (run.classes > 0) user.answerItems({"No Feature Selection"});
        window.press("btn_CreateSession");
    }

    void start() const {
        if (run_.folds > 0)
            opened_.window().press("btn_Start");
        else
            opened_.window().start(0);
    }

private:
    StartedWindow run_;
    WindowOnData opened_;
};

/// Seconds of a Start on `threads`, begun half a second after the one before, so that the library's threads
/// are asleep and the last count of the free cores is old, as for a user who looks at the results between.
double timedStart(const Started& window, int threads, const std::function<void()>& before = {}) {
    const CoreCount cores(threads);
    std::this_thread::sleep_for(500ms);
    if (before) before();
    arma::wall_clock clock;
    clock.tic();
    window.start();
    return clock.toc();
}

constexpr int runs = 3;

/// The counters, each the slowest of three runs as a multiple of the fastest run on one thread with the
/// cores idle: "idle" on every core that the program may use, "joined_throughout" with busy processes on two
/// of the last three cores all along, "joined_at_300ms" with them beginning 0.3 s into each run; and
/// "one_thread_s", that fastest run, and "idle_best", the fastest run on the idle cores.
void startsAgainstOneThread(benchmark::State& state, const StartedWindow& run) {
    const std::vector<int> three = lastThreeCores();
    if (three.empty()) return state.SkipWithError("This needs three cores.");
    const Started window(run);
    const int allCores = static_cast<int>(test::allowedCores().size());
    window.start();  // the first Start in a window faults in its pages (`first_and_later_starts_*`)

    double oneThread = arma::datum::inf;
    double idleSlowest = 0;
    double idleBest = arma::datum::inf;
    double throughout = 0;
    double joining = 0;
    for (auto _ : state) {
        for (int repeat = 0; repeat < runs; ++repeat) {
            oneThread = std::min(oneThread, timedStart(window, 1));
            const double idle = timedStart(window, allCores);
            idleSlowest = std::max(idleSlowest, idle);
            idleBest = std::min(idleBest, idle);
        }
        const test::AllowedCores allowed(three);
        for (int repeat = 0; repeat < runs; ++repeat) {
            std::optional<test::Spinners> busy;
            throughout = std::max(throughout, timedStart(window, 3, [&] {
                                      busy.emplace(std::vector<int>{three[1], three[2]});
                                      std::this_thread::sleep_for(50ms);
                                  }));
        }
        for (int repeat = 0; repeat < runs; ++repeat) {
            std::optional<test::Spinners> busy;
            joining = std::max(joining, timedStart(window, 3, [&] {
                                   busy.emplace(std::vector<int>{three[1], three[2]}, 300ms);
                               }));
        }
        state.SetIterationTime(idleSlowest);
    }
    state.counters["one_thread_s"] = oneThread;
    state.counters["idle_best"] = idleBest / oneThread;
    state.counters["idle"] = idleSlowest / oneThread;
    state.counters["joined_throughout"] = throughout / oneThread;
    state.counters["joined_at_300ms"] = joining / oneThread;
    state.counters["budget"] = run.budget;
}

/// The first Start in each of three new windows, two seconds after the window opened, against the two
/// Starts after it in the same window, on the cores that the program may use: "first_s" and "later_s" are
/// the slowest of each, "first_best_s" and "later_best_s" the fastest. The time is that of the slowest first
/// Start.
void firstAndLaterStarts(benchmark::State& state, const StartedWindow& run) {
    double first = 0;
    double firstBest = arma::datum::inf;
    double later = 0;
    double laterBest = arma::datum::inf;
    const int allCores = static_cast<int>(test::allowedCores().size());
    for (auto _ : state) {
        for (int window = 0; window < runs; ++window) {
            const Started opened(run);
            std::this_thread::sleep_for(1500ms);
            const double seconds = timedStart(opened, allCores);
            first = std::max(first, seconds);
            firstBest = std::min(firstBest, seconds);
            for (int repeat = 0; repeat < 2; ++repeat) {
                const double again = timedStart(opened, allCores);
                later = std::max(later, again);
                laterBest = std::min(laterBest, again);
            }
        }
        state.SetIterationTime(first);
    }
    state.counters["first_s"] = first;
    state.counters["first_best_s"] = firstBest;
    state.counters["later_s"] = later;
    state.counters["later_best_s"] = laterBest;
    state.counters["budget"] = run.budget;
}

[[maybe_unused]] const bool registered = [] {
    static const std::vector<StartedWindow> windows{
        {"linear_regression_window_20000x800", "MLRReg", 20'000, 801, 0, 0, 900},
        {"linear_regression_window_200000x50", "MLRReg", 200'000, 51, 0, 0, 300},
        {"power_law_window_20000x800", "mlogreg", 20'000, 801, 0, 0, 1200},
        {"linear_classifier_window_20000x800", "mMLRClass", 20'000, 801, 3, 0, 1000},
        {"cross_validation_of_linear_regression_50000x200_10_folds", "mCV", 50'000, 201, 0, 10, 2000},
    };
    for (const StartedWindow& run : windows) {
        registerTimedOnce(std::string("start_") + run.name + "_against_one_thread", startsAgainstOneThread,
                          run);
    }
    static const StartedWindow firstStarts{
        "first_and_later_starts_linear_regression_50000x200", "MLRReg", 50'000, 201, 0, 0, 300};
    registerTimedOnce(firstStarts.name, firstAndLaterStarts, firstStarts);
    return true;
}();

}  // namespace
}  // namespace brevak
