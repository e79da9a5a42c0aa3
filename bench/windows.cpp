#include <algorithm>

#include "budget.h"
#include "module_windows.h"
#include "platform/numeric/random.h"
#include "support/fixtures.h"
#include "support/windows/any_module.h"
#include "support/windows/scripted_user.h"

namespace brevak {

BUDGET(main_window_up, 500) {
    test::ScriptedUser user;
    user.otherwise([](QDialog& dialog) { dialog.reject(); });
    const test::ScratchFolder folder;
    const std::filesystem::path project = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    for (auto _ : state) {
        Workspace workspace;
        auto& window = workspace.create<MainWindow>(modules());
        window.start({});
        benchmark::DoNotOptimize(window.grab());
    }
    std::filesystem::current_path(project);
}

/// Start in the PCA window on 20,000 samples of 1,000 variables and a class, on three cores, two of which
/// other work takes from 0.3 s into each run, as a user meets it who starts a build meanwhile. The threads
/// must lose little against one under the same work, in every run: "slowdown" at most 1.5. The time is that
/// of the run on the cores.
BUDGET(pca_window_20000x1000_cores_taken_during_run, 2700) {
    const WindowOnData pca("PCA_visualisation", normalData(20'000, 1001));
    onThreeCoresTwoTakenDuringRun(state, std::chrono::milliseconds(300), [&] { pca.window().start(0); });
}

namespace {

struct JoinedWindow {
    const char* name;
    const char* module;
    arma::uword rows, columns;  ///< of normal values, the last column a class of three
    double budget;              ///< ms of the slowest run with the threads, on the reference machine
    /// Edit boxes typed before the runs, by tag, and their text.
    std::vector<std::pair<const char*, const char*>> edits = {};
    /// Where not null, the button pressed before each Start, so that every run trains a new model.
    const char* reset = nullptr;
};

/// A window of `run`'s module on its data, its edit boxes typed, that starts every run from the same draws.
class StartingWindow {
public:
    explicit StartingWindow(const JoinedWindow& run)
        : opened_(run.module, normalData(run.rows, run.columns)), reset_(run.reset) {
        for (const auto& [tag, text] : run.edits) opened_.window().type(tag, text);
    }

    void start() {
        const test::AnyModule& window = opened_.window();
        if (reset_ != nullptr && window.enabled(reset_)) window.press(reset_);
        opened_.workspace().random = Random(1);
        window.start(0);
    }

private:
    WindowOnData opened_;
    const char* reset_;
};

/// Start in a module's window, with other work taking two of three cores at eight moments of each run: every
/// run with the threads must take at most 1.5 times as long as the run on one thread beside it, which met the
/// same work at the same moment ("slowdown"). The time is that of the slowest run with the threads.
void startWithOtherWorkJoining(benchmark::State& state, const JoinedWindow& run) {
    const WindowOnData opened(run.module, normalData(run.rows, run.columns));
    onThreeCoresTwoTakenDuringCall(state, [&] { opened.window().start(0); });
    state.counters["budget"] = run.budget;
}

/// How other work meets a run: not at all, on two of three cores throughout, or on two of three cores from
/// 0.3 s into each run.
enum class OtherWork { None, Throughout, FromAThirdOfASecond };

/// Start in a module's window as the program runs it, with a thread per free core of those that the benchmark
/// program may use, in turn with Start on one thread, three runs of each, every one from the same draws. With
/// other work, the program runs on the last three cores, and busy processes take the last two as `other`
/// says. The counter "slowdown" reports how many times as long the slowest run with the threads took as the
/// fastest on one thread, "one_thread_s" and "cores_s" those runs in seconds. "pair_median" is the median of
/// each run with the threads against the run on one thread just before it: where the runs on one thread alone
/// spread as widely as "slowdown" says, it tells the machine's spread from a run that the threads slow down.
void startOnFreeCores(benchmark::State& state, const JoinedWindow& run, OtherWork other) {
    std::vector<int> cores = test::allowedCores();
    if (other != OtherWork::None) cores = lastThreeCores();
    if (cores.empty()) return state.SkipWithError("This needs three cores.");
    const test::AllowedCores allowed(cores);
    std::optional<BusyCores> throughout;
    if (other == OtherWork::Throughout) throughout.emplace(std::vector<int>{cores[1], cores[2]});
    StartingWindow window(run);
    arma::wall_clock clock;
    double oneThread = arma::datum::inf;
    double withCores = 0;
    const auto timed = [&](int threads) {
        const CoreCount count(threads);
        std::optional<test::Spinners> joining;
        if (other == OtherWork::FromAThirdOfASecond) {
            // Long enough for the threads of the run before to fall asleep.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            joining.emplace(std::vector<int>{cores[1], cores[2]}, std::chrono::milliseconds(300));
        }
        clock.tic();
        window.start();
        return clock.toc();
    };
    std::vector<double> pairs;
    for (auto _ : state) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            const double alone = timed(1);
            const double threaded = timed(static_cast<int>(cores.size()));
            oneThread = std::min(oneThread, alone);
            withCores = std::max(withCores, threaded);
            pairs.push_back(threaded / alone);
        }
        state.SetIterationTime(withCores);
    }
    state.counters["slowdown"] = withCores / oneThread;
    std::ranges::sort(pairs);
    state.counters["pair_median"] = pairs.empty() ? 0 : pairs[pairs.size() / 2];
    state.counters["one_thread_s"] = oneThread;
    state.counters["cores_s"] = withCores;
    state.counters["cores"] = static_cast<double>(cores.size());
    state.counters["budget"] = run.budget;
}

[[maybe_unused]] const bool registered = [] {
    // Prediction by 800 centres placed in 20 cycles of the mixture: the products of the distances and of the
    // centres, and the output layer's least squares of 20,000 x 801. Support vector classification of
    // 2,000 x 10 with its kernel products and Hessian sums, DENFIS on 120 x 219 with its rules' cross
    // products and pseudo-inverses, and linear regression of 200,000 x 50 with its least squares in blocks.
    static const std::vector<JoinedWindow> started{
        {"rbf_window_20000x20_800_centres",
         "RBFReg",
         20'000,
         21,
         6000,
         {{"edit_hidden", "800"}, {"edit_cycle", "20"}}},
        {"svm_window_2000x10", "mSVMClass", 2000, 11, 1500},
        {"denfis_window_120x220_2_epochs", "DENFIS", 120, 220, 1500, {{"edit_epochs", "2"}}, "btn_reset"},
        {"linear_regression_window_200000x50", "MLRReg", 200'000, 51, 1000},
    };
    for (const JoinedWindow& run : started) {
        registerTimedOnce(std::string(run.name) + "_on_free_cores", startOnFreeCores, run, OtherWork::None);
        registerTimedOnce(std::string(run.name) + "_two_of_three_cores_busy", startOnFreeCores, run,
                          OtherWork::Throughout);
        registerTimedOnce(std::string(run.name) + "_two_of_three_cores_taken_at_0.3s", startOnFreeCores, run,
                          OtherWork::FromAThirdOfASecond);
    }
    static const std::vector<JoinedWindow> runs{
        {"pca_window_5000x1000_other_work_joining", "PCA_visualisation", 5000, 1001, 900},
        {"lda_window_5000x1000_other_work_joining", "mLDA", 5000, 1001, 3000},
        {"linear_regression_window_20000x800_other_work_joining", "MLRReg", 20'000, 801, 4500},
        {"svm_window_2000x10_other_work_joining", "mSVMClass", 2000, 11, 1500},
        {"rbf_window_20000x20_other_work_joining", "RBFReg", 20'000, 21, 1500},
    };
    for (const JoinedWindow& run : runs) {
        registerTimedOnce(run.name, startWithOtherWorkJoining, run);
    }
    // Budgets of the slowest run on the cores.
    static const std::vector<JoinedWindow> idle{
        {"pca_window_5000x1000_on_free_cores", "PCA_visualisation", 5000, 1001, 900},
        {"lda_window_5000x1000_on_free_cores", "mLDA", 5000, 1001, 3000},
    };
    for (const JoinedWindow& run : idle) registerTimedOnce(run.name, startOnFreeCores, run, OtherWork::None);
    return true;
}();

}  // namespace
}  // namespace brevak
