#include "app/modules.h"
#include "budget.h"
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
    const test::ScratchFolder folder;
    test::ScriptedUser user;
    user.otherwise(test::obliging(folder.path()));
    Workspace workspace{Random(1)};
    Random random(1);
    arma::mat data = random.normalMatrix(20'000, 1001);
    data.col(1000) = arma::ceil(3 * random.uniformMatrix(20'000, 1));
    workspace.brevakdata.append({"data", std::move(data)});
    const std::vector<Module> all = modules();
    const test::AnyModule window(workspace, *std::ranges::find_if(all, [](const Module& module) {
                                     return std::string_view(module.tag) == "PCA_visualisation";
                                 }));
    window.prepare();
    onThreeCoresTwoTakenDuringRun(state, std::chrono::milliseconds(300), [&] { window.start(0); });
}

namespace {

struct JoinedWindow {
    const char* name;
    const char* module;
    arma::uword rows, columns;  ///< of normal values, the last column a class of three
    double budget;              ///< ms of the slowest run with the threads, on the reference machine
};

/// Start in a module's window, with other work taking two of three cores at eight moments of each run: every
/// run with the threads must take at most 1.5 times as long as the run on one thread beside it, which met the
/// same work at the same moment ("slowdown"). The time is that of the slowest run with the threads.
void startWithOtherWorkJoining(benchmark::State& state, const JoinedWindow& run) {
    const test::ScratchFolder folder;
    test::ScriptedUser user;
    user.otherwise(test::obliging(folder.path()));
    Workspace workspace{Random(1)};
    Random random(1);
    arma::mat data = random.normalMatrix(run.rows, run.columns);
    data.col(run.columns - 1) = arma::ceil(3 * random.uniformMatrix(run.rows, 1));
    workspace.brevakdata.append({"data", std::move(data)});
    const std::vector<Module> all = modules();
    const test::AnyModule window(workspace, *std::ranges::find_if(all, [&](const Module& module) {
                                     return std::string_view(module.tag) == run.module;
                                 }));
    window.prepare();
    onThreeCoresTwoTakenDuringCall(state, [&] { window.start(0); });
    state.counters["budget"] = run.budget;
}

/// Start in a module's window on idle cores: three runs on one thread and three with a thread per free core
/// that the program may use, in turn, each begun half a second after the one before, as a user presses
/// Start again. The counter "slowdown" reports how many times as long the slowest run with the threads took
/// as the fastest on one thread; "one_thread_s" and "cores_s" are those two runs, in seconds.
void startOnFreeCores(benchmark::State& state, const JoinedWindow& run) {
    const test::ScratchFolder folder;
    test::ScriptedUser user;
    user.otherwise(test::obliging(folder.path()));
    Workspace workspace{Random(1)};
    Random random(1);
    arma::mat data = random.normalMatrix(run.rows, run.columns);
    data.col(run.columns - 1) = arma::ceil(3 * random.uniformMatrix(run.rows, 1));
    workspace.brevakdata.append({"data", std::move(data)});
    const std::vector<Module> all = modules();
    const test::AnyModule window(workspace, *std::ranges::find_if(all, [&](const Module& module) {
                                     return std::string_view(module.tag) == run.module;
                                 }));
    window.prepare();
    const int cores = static_cast<int>(test::allowedCores().size());
    arma::wall_clock clock;
    const auto timed = [&](int threads) {
        const CoreCount count(threads);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        clock.tic();
        window.start(0);
        return clock.toc();
    };
    double fastestOne = arma::datum::inf;
    double slowestCores = 0;
    for (auto _ : state) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            fastestOne = std::min(fastestOne, timed(1));
            slowestCores = std::max(slowestCores, timed(cores));
        }
        state.SetIterationTime(slowestCores);
    }
    state.counters["slowdown"] = slowestCores / fastestOne;
    state.counters["one_thread_s"] = fastestOne;
    state.counters["cores_s"] = slowestCores;
    state.counters["cores"] = cores;
    state.counters["budget"] = run.budget;
}

[[maybe_unused]] const bool registered = [] {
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
    for (const JoinedWindow& run : idle) registerTimedOnce(run.name, startOnFreeCores, run);
    return true;
}();

}  // namespace
}  // namespace brevak
