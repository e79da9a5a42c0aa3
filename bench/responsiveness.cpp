#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <limits>
#include <optional>

#include "budget.h"
#include "crossval/windows/crossval_window.h"
#include "module_windows.h"
#include "platform/files/mat_file.h"
#include "shell/main_window/main_window.h"
#include "support/fixtures.h"
#include "support/windows/any_module.h"
#include "support/windows/scripted_user.h"

// The longest pause without repainting while a window runs, and how long a run goes on after its progress
// window has been closed: over the first second of every mode of every module, and over the first seconds
// of runs on large data. A run is stopped by closing its progress window, or the window itself where it
// shows none.

namespace brevak {
namespace {

constexpr qint64 stoppedAfter = 1000;  ///< ms of a run before its progress window is closed
constexpr qint64 endedAfter = 6000;    ///< ms after which any run is ended, by closing its window if need be
constexpr int tick = 10;               ///< ms between the meter's ticks

struct LongRun {
    const char* module;
    arma::uword rows, columns;                               ///< of random data, the last column a target
    std::vector<std::pair<std::string, std::string>> boxes;  ///< typed before Start
    std::string kernel;                                      ///< chosen before Start, if a window has one
};

/// What the meter saw of one run.
struct Pauses {
    qint64 longest = 0;               ///< ms between two ticks
    std::optional<qint64> stopDelay;  ///< ms from closing the progress window to the run's end
    bool barShown = false;
};

/// Works `window` through `drive`, ticking on the owning thread meanwhile. Once `closeBarAfter` ms have
/// passed, a progress window that shows is closed; once `endedAfter` ms have, every window is, unless the run
/// was stopped before.
Pauses meter(const test::Driver& window, qint64 closeBarAfter, qint64 endedAfter,
             const std::function<void()>& drive) {
    Pauses pauses;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceTick;
    QElapsedTimer sinceStop;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        pauses.longest = std::max(pauses.longest, sinceTick.restart());
        if (sinceStop.isValid() || !window.isOpen()) return;
        auto* bar = window.window().findChild<QDialog*>("waitbar");
        pauses.barShown = pauses.barShown || (bar && bar->isVisible());
        if (bar && bar->isVisible() && sinceStart.hasExpired(closeBarAfter)) {
            sinceStop.start();
            bar->close();
        } else if (sinceStart.hasExpired(endedAfter)) {
            sinceStop.start();
            Workspace::dismissAllWindows();
        }
    });
    ticks.start(tick);
    sinceStart.start();
    sinceTick.start();
    drive();
    if (sinceStop.isValid()) pauses.stopDelay = sinceStop.elapsed();
    ticks.stop();
    Workspace::dismissAllWindows();
    test::settle();
    return pauses;
}

/// Runs `run` to its end, or stops it by closing its progress window once `closeBarAfter` ms have passed.
Pauses meter(const LongRun& run, qint64 closeBarAfter) {
    arma::mat data = arma::randu(run.rows, run.columns);
    // Three classes in the last column, for the classifiers.
    data.col(data.n_cols - 1) = arma::floor(3 * data.col(data.n_cols - 1)) + 1;
    const WindowOnData opened(run.module, std::move(data));
    const test::AnyModule& window = opened.window();
    for (const auto& [tag, text] : run.boxes) window.type(tag, text);
    if (!run.kernel.empty()) window.choose("menu_kernal", run.kernel);
    test::settle();
    return meter(window, closeBarAfter, std::max(closeBarAfter, endedAfter), [&] { window.start(0); });
}

/// The longest pause over the first second of each mode of a module on 5,000 x 10.
void longestModulePause(benchmark::State& state, const Module& module) {
    const test::ScratchFolder folder;
    test::ScriptedUser user;
    user.otherwise(test::obliging(folder.path()));
    Workspace workspace{Random(1)};
    workspace.brevakdata.append({"data", test::overlappingClasses(5000)});
    constexpr qint64 firstSecond = 1000;

    for (auto _ : state) {
        qint64 longest = 0;
        for (int mode = 0, modes = 1; mode < modes; ++mode) {
            const test::AnyModule window(workspace, module);
            modes = window.modeCount();
            window.prepare();
            const Pauses pauses = meter(window, std::numeric_limits<qint64>::max(), firstSecond, [&] {
                if (mode > 0) window.start(0);
                if (window.isOpen()) window.start(mode);
            });
            longest = std::max(longest, pauses.longest);
        }
        state.SetIterationTime(static_cast<double>(longest) / 1000);
    }
    state.counters["budget"] = 200;
}

void longestPause(benchmark::State& state, const LongRun& run) {
    for (auto _ : state) {
        // Once for the pauses of a whole run, as far as it goes in a few seconds, and once for the stop.
        // A run that showed no progress window can only be ended by closing its window, which the first did;
        // one that froze past the end of the first was stopped by it too, as soon as it could be.
        const Pauses whole = meter(run, endedAfter);
        const bool stoppable = whole.barShown && whole.longest < endedAfter;
        const Pauses stopped = stoppable ? meter(run, stoppedAfter) : whole;
        state.SetIterationTime(static_cast<double>(std::max(whole.longest, stopped.longest)) / 1000);
        state.counters["stop_ms"] = stopped.stopDelay ? static_cast<double>(*stopped.stopDelay) : -1;
        state.counters["bar"] = whole.barShown || stopped.barShown ? 1 : 0;
    }
    state.counters["budget"] = 200;
    state.counters["stop_budget"] = 1000;
}

/// Save Network of a DENFIS session of ten-fold cross-validation on 320 x 300 random rows, which trains the
/// model again and writes a file of about 270 MB; "seconds" is the time of the whole save.
void longestPauseOfSavingDenfisSession(benchmark::State& state) {
    const test::ScratchFolder folder;
    test::ScriptedUser user;
    Workspace workspace{Random(1)};
    workspace.brevakdata.append({"data", arma::randu(320, 300)});
    const test::Driver window(crossval::cvgui(workspace));
    window.choose("availabledatasets", "data");
    for (const std::vector<std::string>& items :
         {std::vector<std::string>{"Prediction"}, {"Dynamic Evolving Neuro-Fuzzy Inference System"}}) {
        user.answerItems(items);
    }
    user.answer("Okay");
    for (const std::vector<std::string>& items :
         {std::vector<std::string>{"K-Fold", "Sequential"}, {"10"}, {"Inductive"}}) {
        user.answerItems(items);
    }
    window.press("btn_CreateSession");
    window.chooseLines("listbox_sessions", {0});
    window.press("btn_Start");
    user.messages();

    for (auto _ : state) {
        const std::filesystem::path file = folder.path() / "model.mat";
        user.answerFile(file);
        QElapsedTimer whole;
        whole.start();
        const Pauses pauses = meter(window, std::numeric_limits<qint64>::max(), 60'000,
                                    [&] { window.press("btn_SaveNetwork"); });
        state.counters["seconds"] = static_cast<double>(whole.elapsed()) / 1000;
        state.counters["bar"] = pauses.barShown ? 1 : 0;
        state.counters["file_MB"] =
            std::filesystem::exists(file) ? static_cast<double>(std::filesystem::file_size(file)) / 1e6 : -1;
        std::filesystem::remove(file);
        state.SetIterationTime(static_cast<double>(pauses.longest) / 1000);
    }
    state.counters["budget"] = 200;
}

/// A command of the main window on a dataset of 1 GB: the lines chosen before it is given, and the answers
/// to its questions.
struct MainCommand {
    const char* tag;
    std::vector<std::size_t> lines;  ///< of data (1 GB), eigen (10 x 10) and row (1 x 10)
    std::function<void(test::ScriptedUser&, const std::filesystem::path& folder)> answer;
    bool stopped = false;  ///< its progress window closed after a second, for "stop_ms"
};

/// The longest pause of one command of the main window on 12,500,000 x 10 (1 GB); "seconds" is the time of
/// the whole command. Save Data leaves its text for Load Data in one folder for all.
void longestPauseOfMainCommand(benchmark::State& state, const MainCommand& command) {
    static const test::ScratchFolder folder;
    test::ScriptedUser user;
    Workspace workspace{Random(1)};
    for (auto _ : state) {
        workspace.brevakdata.clear();
        // The list holds the only copy, so that Delete frees it.
        workspace.brevakdata.append({"data", arma::randu(12'500'000, 10)});
        workspace.brevakdata.append({"eigen", arma::eye(10, 10)});
        workspace.brevakdata.append({"row", arma::randu(1, 10)});
        MainWindow& main = workspace.create<MainWindow>(std::vector<Module>{});
        const test::Driver window(main);
        centrefig(&main);
        window.chooseLines("availabledatasets", command.lines);
        command.answer(user, folder.path());
        QElapsedTimer whole;
        whole.start();
        const Pauses pauses =
            meter(window, command.stopped ? stoppedAfter : std::numeric_limits<qint64>::max(), 600'000,
                  [&] { window.press(command.tag); });
        state.counters["seconds"] = static_cast<double>(whole.elapsed()) / 1000;
        state.counters["bar"] = pauses.barShown ? 1 : 0;
        if (command.stopped)
            state.counters["stop_ms"] = pauses.stopDelay ? static_cast<double>(*pauses.stopDelay) : -1;
        state.counters["datasets"] = static_cast<double>(workspace.brevakdata.size());
        state.SetIterationTime(static_cast<double>(pauses.longest) / 1000);
        user.messages();
        std::filesystem::remove(folder / "project.mat");
    }
    state.counters["budget"] = 200;
}

/// A command of a module window after a Start on random rows of 10 columns.
struct AfterStart {
    const char* module;
    arma::uword rows;
    const char* tag;
};

/// The longest pause of a command after a Start, such as Save Output, which writes the outputs of every
/// sample as text, or the export of a model as XML.
void longestPauseAfterStart(benchmark::State& state, const AfterStart& command) {
    WindowOnData opened(command.module, arma::randu(command.rows, 10));
    const test::AnyModule& window = opened.window();
    window.start(0);
    opened.user().messages();
    for (auto _ : state) {
        QElapsedTimer whole;
        whole.start();
        const Pauses pauses =
            meter(window, std::numeric_limits<qint64>::max(), 600'000, [&] { window.press(command.tag); });
        state.counters["seconds"] = static_cast<double>(whole.elapsed()) / 1000;
        state.counters["bar"] = pauses.barShown ? 1 : 0;
        state.SetIterationTime(static_cast<double>(pauses.longest) / 1000);
    }
    state.counters["budget"] = 200;
}

/// The longest pause of the export as XML of a nearest-neighbour predictor loaded from its file, whose model
/// is its `rows` x 10 training samples: 5,000,000 rows make an XML file of about 1 GB.
void longestPauseOfExportingNeighbours(benchmark::State& state, arma::uword rows) {
    const test::ScratchFolder folder;
    test::ScriptedUser user;
    user.otherwise(test::obliging(folder.path()));
    writeMatFile(folder / "knn.mat", "knnregnet", Value(Random(1).uniformMatrix(rows, 10)));
    Workspace workspace{Random(1)};
    const test::AnyModule window(workspace, moduleOf("mknnreg"));
    user.answerFile(folder / "knn.mat");
    window.press("loadnetwork");
    user.messages();
    std::filesystem::remove(folder / "knn.mat");
    for (auto _ : state) {
        user.answerFile(folder / "knn.xml");
        QElapsedTimer whole;
        whole.start();
        const Pauses pauses = meter(window, std::numeric_limits<qint64>::max(), 600'000,
                                    [&] { window.press("mExportNetwork"); });
        state.counters["seconds"] = static_cast<double>(whole.elapsed()) / 1000;
        state.counters["bar"] = pauses.barShown ? 1 : 0;
        state.counters["file_MB"] =
            std::filesystem::exists(folder / "knn.xml")
                ? static_cast<double>(std::filesystem::file_size(folder / "knn.xml")) / 1e6
                : -1;
        std::filesystem::remove(folder / "knn.xml");
        user.messages();
        state.SetIterationTime(static_cast<double>(pauses.longest) / 1000);
    }
    state.counters["budget"] = 200;
}

[[maybe_unused]] const bool registered = [] {
    const std::vector<std::pair<std::string, LongRun>> runs{
        {"denfis_batch_100x10000", {"DENFIS", 100, 10'001, {}, {}}},
        {"ecm_500x5000", {"ECM", 500, 5'001, {}, {}}},
        {"ecm_20000x50", {"ECM", 20'000, 51, {}, {}}},
        {"pca_2000x2000", {"PCA_visualisation", 2'000, 2'001, {}, {}}},
        {"svm_gaussian_20000x50", {"mSVMClass", 20'000, 51, {}, "Gaussian"}},
        {"rbf_20000x20_200_hidden_3000_cycles",
         {"RBFReg", 20'000, 21, {{"edit_hidden", "200"}, {"edit_cycle", "3000"}}, {}}},
        {"rbf_100000x20", {"RBFReg", 100'000, 21, {}, {}}},
        {"linear_regression_20000x800", {"MLRReg", 20'000, 801, {}, {}}},
        {"power_law_20000x800", {"mlogreg", 20'000, 801, {}, {}}},
        {"bicluster_500x5000", {"mBiCluster", 500, 5'001, {{"edit_threshold", "0.01"}}, {}}},
    };
    for (const Module& module : modules()) {
        registerTimedOnce(std::string("longest_pause_") + module.tag, longestModulePause, module);
    }
    for (const auto& [name, run] : runs) {
        registerTimedOnce("longest_pause_of_" + name, longestPause, run);
    }
    registerTimedOnce("longest_pause_of_saving_denfis_session_320x300", longestPauseOfSavingDenfisSession);

    using User = test::ScriptedUser;
    using Folder = std::filesystem::path;
    const auto nothing = [](User&, const Folder&) {};
    const std::vector<std::pair<std::string, MainCommand>> commands{
        {"save_data",
         {"btn_save", {0}, [](User& user, const Folder& folder) { user.answerFile(folder / "data.txt"); }}},
        {"load_data",
         {"FileLoad", {}, [](User& user, const Folder& folder) { user.answerFile(folder / "data.txt"); }}},
        {"save_data_stopped",
         {"btn_save",
          {0},
          [](User& user, const Folder& folder) { user.answerFile(folder / "stopped.txt"); },
          true}},
        {"save_project",
         {"FileSaveProject",
          {},
          [](User& user, const Folder& folder) { user.answerFile(folder / "project.mat"); }}},
        {"split",
         {"btn_split",
          {0},
          [](User& user, const Folder&) {
              user.answerItems({"Hold-Out with specified ratio", "Random"});
          }}},
        {"normalise",
         {"btn_normalise",
          {0},
          [](User& user, const Folder&) {
              user.answer("No");
              user.answer("Linear");
          }}},
        {"transpose", {"btn_transpose", {0}, nothing}},
        {"join",
         {"btn_join",
          {0, 2},
          [](User& user, const Folder&) {
              user.answer("samples");
              user.answerText("joined");
          }}},
        {"extract",
         {"btn_extract",
          {0},
          [](User& user, const Folder&) {
              user.answerText("1-5");
              user.answer("Variables");
              user.answer("Yes");
              user.answerText("extracted");
          }}},
        {"transform",
         {"btn_multiply",
          {0, 1},
          [](User& user, const Folder&) {
              user.answer("eigen");
              user.answer("No");
              user.answerText("transformed");
          }}},
        {"delete", {"btn_deletedata", {0}, nothing}},
        {"delete_all", {"btn_deleteall", {0}, nothing}},
        {"rename", {"btn_rename", {0}, [](User& user, const Folder&) { user.answerText("renamed"); }}},
        {"view", {"btn_view", {0}, nothing}},
    };
    for (const auto& [name, command] : commands) {
        registerTimedOnce("longest_pause_of_main_window_1GB_" + name, longestPauseOfMainCommand, command);
    }
    // The linear regression's Start on 400 MB.
    for (const auto& [name, command] : std::vector<std::pair<std::string, AfterStart>>{
             {"save_output_of_linear_regression_5000000x10", {"MLRReg", 5'000'000, "mSaveOutput"}},
             {"export_of_rbf_20000x10", {"RBFReg", 20'000, "mExportNetwork"}},
             {"save_output_of_linear_regression_12500000x10", {"MLRReg", 12'500'000, "mSaveOutput"}},
         }) {
        registerTimedOnce("longest_pause_of_" + name, longestPauseAfterStart, command);
    }
    registerTimedOnce("longest_pause_of_export_of_knn_regression_5000000x10",
                      longestPauseOfExportingNeighbours, arma::uword{5'000'000});
    return true;
}();

}  // namespace
}  // namespace brevak
