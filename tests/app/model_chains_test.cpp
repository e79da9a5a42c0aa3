#include <QCoreApplication>
#include <QProcess>
#include <fmt/ranges.h>
#include <fstream>
#include <map>
#include <random>

#include "ecos/classifier_windows/classification_window.h"
#include "ecos/clustering/windows/clustering_windows.h"
#include "ecos/predictor_windows/predictor_windows.h"
#include "learners/windows/learner_windows.h"
#include "networks/windows/network_windows.h"
#include "optimise/general/problem.h"
#include "optimise/general/windows/general_windows.h"
#include "platform/files/mat_file.h"
#include "support/windows/any_module.h"
#include "support/windows/window_test.h"

// A model that a window saves after any chain of its modes loads in a new program, and tests there as it did
// in the window that saved it. The chains are drawn at random, from a fixed seed: trainings new and further,
// incremental learning on a few samples or many, tests, loads and saves, on small datasets of random sizes
// and with settings up to the largest that the boxes take. The new program is this test program started
// again, which loads each saved model in a workspace of its own and writes what its test shows. A file of
// each kind, loaded by the window of each other kind, says which kind it holds and which that window takes.

namespace brevak {
namespace {

using test::Driver;

enum class Task { Classes, Targets, Problem };

/// A box or popup that a chain may set before a training, and the values it may take: the first is the
/// window's own, and the last, which half the settings take, the largest that a chain tries.
struct Setting {
    std::string tag;
    std::vector<std::string> values;
    bool popup = false;
};

/// A window with modes, as its user works it.
struct Kind {
    std::string name;
    Window& (*open)(Workspace&);
    Task task;
    std::vector<std::string> readouts;  ///< what a test shows besides its outputs
    std::vector<Setting> settings = {};
    /// Settings that a test reads as well, which the model does not hold: each program tests with the first.
    std::vector<std::string> testSettings = {};
    bool incremental = false;
    std::string reset = {};  ///< forgets the model; empty where every training starts afresh
    std::string modes = "menu_mode";
    std::string start = "btn_start";
    std::string load = "loadnetwork";
    std::string save = "savenetwork";
    std::string saveOutput = "mSavePOutput";
};

Window& ecf(Workspace& workspace) {
    return ecos::classcombo(workspace, ecos::ClassifierType::Ecf);
}

Window& ecmc(Workspace& workspace) {
    return ecos::classcombo(workspace, ecos::ClassifierType::Ecmc);
}

Kind evolvingClassifier(std::string name, Window& (*open)(Workspace&), std::vector<Setting> settings,
                        bool incremental) {
    return {.name = std::move(name),
            .open = open,
            .task = Task::Classes,
            .readouts = {"text27", "text16", "text18", "popupmenu1"},
            .settings = std::move(settings),
            .incremental = incremental,
            .reset = "pushbutton4",
            .modes = "popupmenu3",
            .start = "BTNstart",
            .load = "LoadN",
            .save = "Save",
            .saveOutput = "SaveOutput"};
}

Kind evolvingPredictor(std::string name, Window& (*open)(Workspace&), std::vector<Setting> settings) {
    return {.name = std::move(name),
            .open = open,
            .task = Task::Targets,
            .readouts = {"text16", "text18", "text36"},
            .settings = std::move(settings),
            .incremental = true,
            .reset = "btn_reset",
            .load = "LoadN",
            .save = "Save",
            .saveOutput = "SaveOutput"};
}

Kind problemWindow(std::string name, Window& (*open)(Workspace&), std::string save, std::string load) {
    return {.name = std::move(name),
            .open = open,
            .task = Task::Problem,
            .readouts = {},
            .load = std::move(load),
            .save = std::move(save)};
}

const std::vector<Kind>& kinds() {
    const std::vector<Setting> perceptron{{"edit_hidden", {"3", "1", "40"}}, {"edit_cycle", {"300", "5"}}};
    const std::vector<Setting> radial{{"edit_hidden", {"3", "1", "40"}}, {"edit_cycle", {"300", "5"}}};
    static const std::vector<Kind> table{
        evolvingClassifier("ecf", ecf,
                           {{"edit2", {"0.6", "0.02", "1"}},
                            {"edit3", {"0.01", "0"}},
                            {"edit4", {"2", "1", "11"}},
                            {"edit6", {"4", "1", "20"}}},
                           true),
        evolvingClassifier("ecmc", ecmc, {{"edit2", {"100", "0.05"}}, {"edit3", {"0.01", "0.02"}}}, false),
        evolvingPredictor("efunn", ecos::efunnreg,
                          {{"menu_version", {"Basic", "Self-tuning", "Takagi-Sugeno"}, true},
                           {"edit_mf", {"3", "2", "11"}},
                           {"edit_epochs", {"1", "500"}},
                           {"edit_pruning", {"-1", "0.5"}},
                           {"edit_nodeage", {"60", "10"}}}),
        evolvingPredictor("denfis", ecos::denfisguiexe,
                          {{"edit_epochs", {"50", "1", "500"}}, {"edit_dthr", {"0.1", "0.02", "0.5"}}}),
        {"mlpclass", networks::mlpclass, Task::Classes, {"edit_accuracy"}, perceptron},
        {"mlpreg", networks::mlpreg, Task::Targets, {"edit_rmse", "edit_ndei"}, perceptron},
        {"rbfclass", networks::rbfclass, Task::Classes, {"edit_accuracy"}, radial},
        {.name = "rbfreg",
         .open = networks::rbfreg,
         .task = Task::Targets,
         .readouts = {"edit_rmse", "edit_ndei"},
         .settings = radial,
         .saveOutput = "mSaveOutput"},
        {.name = "mlrreg",
         .open = learners::mlrreg,
         .task = Task::Targets,
         .readouts = {"edit_rmse", "edit_ndei"},
         .saveOutput = "mSaveOutput"},
        {.name = "mlrclass",
         .open = learners::mlrclass,
         .task = Task::Classes,
         .readouts = {"edit_accuracy"},
         .saveOutput = "mSaveOutput"},
        {.name = "logreg",
         .open = learners::logreg,
         .task = Task::Targets,
         .readouts = {"edit_rmse", "edit_ndei"},
         .saveOutput = "mSaveOutput"},
        {"svm",
         learners::svmclassgui,
         Task::Classes,
         {"edit_accuracy"},
         {{"menu_kernal", {"Polynomial", "Gaussian", "Linear"}, true}, {"edit_parameter", {"2", "1", "5"}}}},
        problemWindow("genes", optimise::genes, "SaveN", "LoadN"),
        problemWindow("genga", optimise::genga, "FuncSave", "FuncLoad"),
        {.name = "knnreg",
         .open = learners::knnreg,
         .task = Task::Targets,
         .readouts = {"edit_rmse", "edit_ndei"},
         .settings = {{"edit_k", {"3", "1", "70"}}},
         .testSettings = {"edit_k"}},
        // A run of the clustering window goes on from its clusters; it has no modes.
        {.name = "ecm",
         .open = ecos::ecmgui,
         .task = Task::Targets,
         .readouts = {},
         .modes = {},
         .save = "btn_save"},
    };
    return table;
}

const Kind& kindNamed(const std::string& name) {
    return *std::ranges::find(kinds(), name, &Kind::name);
}

enum class Move { Train, TrainAfresh, Incremental, Test, Save, Load, State, Clear };

std::string nameOf(Move move) {
    constexpr const char* names[] = {"train", "train afresh", "incremental", "test",
                                     "save",  "load",         "state",       "clear"};
    return names[static_cast<int>(move)];
}

/// One gesture of a chain: a move, on a dataset of the chain where it takes one.
struct Gesture {
    Move move;
    std::string dataset = {};
    std::vector<std::pair<std::string, std::string>> set = {};  ///< settings, by tag, before the move
};

/// What a chain works on: its datasets by name, each with the same columns, and "probe", which the final
/// test takes.
struct Chain {
    std::string name;
    const Kind* kind;
    std::vector<std::pair<std::string, arma::mat>> datasets;
    std::vector<Gesture> gestures;
    /// Of a problem window: how many variables each State gesture gives, in turn.
    std::vector<int> variables = {};
};

/// Random rows: inputs in [0, 1], and a last column of classes from 1 or of a smooth target.
arma::mat randomData(std::mt19937& draw, arma::uword rows, arma::uword inputs, Task task,
                     arma::uword classes) {
    std::uniform_real_distribution<double> unit(0, 1);
    arma::mat data(rows, inputs + 1);
    for (arma::uword row = 0; row < rows; ++row) {
        for (arma::uword input = 0; input < inputs; ++input) data(row, input) = unit(draw);
        const double sum = arma::accu(data.row(row).head(inputs));
        data(row, inputs) =
            task == Task::Classes
                ? 1 + std::floor(static_cast<double>(classes) * sum / static_cast<double>(inputs))
                : std::sin(3 * sum) + 0.1 * unit(draw);
    }
    if (task == Task::Classes) {
        data.col(inputs) = arma::clamp(data.col(inputs), 1, static_cast<double>(classes));
        // Every class, where there are rows enough.
        for (arma::uword row = 0; row < std::min(rows, classes); ++row)
            data(row, inputs) = static_cast<double>(row + 1);
    }
    return data;
}

/// A chain of 1 to 6 gestures drawn from `seed`, followed by a save.
Chain drawnChain(const Kind& kind, unsigned seed) {
    std::mt19937 draw(seed);
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(draw);
    };
    Chain chain{fmt::format("{}_{}", kind.name, seed), &kind, {}, {}};
    const int length = static_cast<int>(pick(6)) + 1;
    if (kind.task == Task::Problem) {
        for (int i = 0; i < length; ++i) {
            const Move moves[] = {Move::State, Move::State, Move::Clear, Move::Save, Move::Load};
            chain.gestures.push_back({moves[pick(std::size(moves))]});
            if (chain.gestures.back().move == Move::State)
                chain.variables.push_back(1 + static_cast<int>(pick(4)));
        }
        chain.gestures.push_back({Move::Save});
        return chain;
    }

    const arma::uword inputs = std::vector<arma::uword>{1, 2, 3, 6}[pick(4)];
    const arma::uword classes = 2 + pick(2);
    // Half the chains repeat one sample or a few, as data of a few distinct rows do.
    const arma::mat distinct =
        randomData(draw, std::vector<arma::uword>{0, 0, 1, 2}[pick(4)], inputs, kind.task, classes);
    const auto data = [&](arma::uword rows) {
        if (distinct.is_empty()) return randomData(draw, rows, inputs, kind.task, classes);
        arma::mat repeated(rows, distinct.n_cols);
        for (arma::uword row = 0; row < rows; ++row) repeated.row(row) = distinct.row(pick(distinct.n_rows));
        return repeated;
    };
    const arma::uword sizes[] = {2, 3, 8, 25, 70};
    chain.datasets = {{"train", data(sizes[pick(std::size(sizes))])},
                      {"more", data(sizes[pick(std::size(sizes))])},
                      {"one", data(1)},
                      {"two", data(2)},
                      {"three", data(3)},
                      {"many", data(40 + pick(30))},
                      {"probe", data(1 + pick(30))}};
    const auto settings = [&] {
        std::vector<std::pair<std::string, std::string>> set;
        for (const Setting& setting : kind.settings)
            set.emplace_back(setting.tag, pick(2) == 0 ? setting.values.back()
                                                       : setting.values[pick(setting.values.size())]);
        return set;
    };
    const auto trainingData = [&] { return std::string(pick(2) == 0 ? "train" : "more"); };
    chain.gestures.push_back({Move::TrainAfresh, "train", settings()});
    for (int i = 1; i < length; ++i) {
        std::vector<Move> moves{Move::Train, Move::Test, Move::Save, Move::Load};
        if (!kind.reset.empty()) moves.push_back(Move::TrainAfresh);
        // Half the moves of a window that learns incrementally do, as runs of it follow one another.
        if (kind.incremental) moves.insert(moves.end(), moves.size(), Move::Incremental);
        const Move move = moves[pick(moves.size())];
        const char* few[] = {"one", "two", "three", "many"};
        switch (move) {
            case Move::Train:
            case Move::TrainAfresh: chain.gestures.push_back({move, trainingData(), settings()}); break;
            case Move::Incremental:
                chain.gestures.push_back({move, few[pick(std::size(few))], settings()});
                break;
            case Move::Test: chain.gestures.push_back({move, pick(2) == 0 ? "probe" : trainingData()}); break;
            default: chain.gestures.push_back({move});
        }
    }
    chain.gestures.push_back({Move::Save});
    return chain;
}

/// Each shown text, with its length first, so that a text may hold any lines.
void writeShown(const std::filesystem::path& file, const std::vector<std::string>& shown) {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& text : shown) out << text.size() << '\n' << text << '\n';
}

std::vector<std::string> readShown(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> shown;
    std::size_t length = 0;
    while (in >> length) {
        in.get();
        std::string text(length, '\0');
        in.read(text.data(), static_cast<std::streamsize>(length));
        in.get();
        shown.push_back(std::move(text));
    }
    return shown;
}

/// A program's view of one window of a kind, in a workspace of its own.
class Program {
public:
    Program(const Kind& kind, test::ScriptedUser& user, const test::ScratchFolder& folder,
            const std::vector<std::pair<std::string, arma::mat>>& datasets)
        : kind_(kind), user_(user), folder_(folder), workspace_(std::make_unique<Workspace>(Random(1))) {
        for (const auto& [name, matrix] : datasets) workspace_->brevakdata.append({name, matrix});
        window_.emplace(kind.open(*workspace_));
        test::settle();
    }
    ~Program() {
        if (window_->isOpen()) window_->close();
        test::settle();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const Driver& window() const { return *window_; }

    /// The messages that the gesture caused.
    std::vector<std::string> perform(const Gesture& gesture, const std::filesystem::path& file,
                                     std::vector<int>& variables) {
        const Driver& window = *window_;
        for (const auto& [tag, value] : gesture.set) {
            const Setting& setting = *std::ranges::find(kind_.settings, tag, &Setting::tag);
            if (!window.enabled(tag)) continue;
            setting.popup ? window.choose(tag, value) : window.type(tag, value);
        }
        switch (gesture.move) {
            case Move::TrainAfresh:
                if (!kind_.reset.empty() && window.enabled(kind_.reset)) window.press(kind_.reset);
                [[fallthrough]];
            case Move::Train: run("Train", gesture.dataset); break;
            case Move::Incremental: run("Incremental learning", gesture.dataset); break;
            case Move::Test: run("Test", gesture.dataset); break;
            case Move::Save:
                user_.answerFile(file);
                window.press(kind_.save);
                break;
            case Move::Load:
                if (!std::filesystem::exists(file)) break;
                user_.answerFile(file);
                window.press(kind_.load);
                break;
            case Move::State: state(variables.front()), variables.erase(variables.begin()); break;
            case Move::Clear: clear(); break;
        }
        user_.dropUnusedAnswers();
        return user_.messages();
    }

    /// What a test of the model on "probe" shows. A problem window shows its expression and count, and
    /// holds the problem that a search takes and a save writes, whose list of variables it may show emptied.
    std::vector<std::string> tested() {
        const Driver& window = *window_;
        std::vector<std::string> shown;
        if (kind_.task == Task::Problem) {
            const bool strategy = kind_.name == "genes";
            for (const char* tag : {strategy ? "edit40" : "edit29", strategy ? "edit38" : "edit30"})
                shown.push_back(window.text(tag));
            const std::filesystem::path held = folder_ / fmt::format("held{}.mat", ++outputFiles_);
            user_.answerFile(held);
            window.press(kind_.save);
            const optimise::Problem problem =
                fromValue<optimise::Problem>(*readMatVariable(held, "save_handles"));
            shown.push_back(problem.FitFunc);
            for (const optimise::ProblemVariable& variable : problem.variables) {
                shown.push_back(fmt::format("{} {} to {}, {} bits", static_cast<int>(variable.type),
                                            variable.range.lower, variable.range.upper, variable.bits));
            }
            return shown;
        }
        workspace_->random = Random(2);
        for (const std::string& tag : kind_.testSettings)
            window.type(tag, std::ranges::find(kind_.settings, tag, &Setting::tag)->values.front());
        run("Test", "probe");
        shown = user_.messages();
        // A refused test leaves the read-outs of the window's last run.
        for (const std::string& tag : shown.empty() ? kind_.readouts : std::vector<std::string>{}) {
            if (tag == "popupmenu1") {
                const std::vector<std::string> items = window.items(tag);
                shown.insert(shown.end(), items.begin(), items.end());
            } else {
                shown.push_back(tag + ": " + window.text(tag));
            }
        }
        const std::filesystem::path outputs = folder_ / fmt::format("outputs{}.txt", ++outputFiles_);
        user_.answerFile(outputs);
        window.press(kind_.saveOutput);
        user_.dropUnusedAnswers();
        const std::vector<std::string> messages = user_.messages();
        shown.insert(shown.end(), messages.begin(), messages.end());
        std::ifstream in(outputs, std::ios::binary);
        shown.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return shown;
    }

private:
    void run(const std::string& mode, const std::string& dataset) {
        const Driver& window = *window_;
        if (!kind_.modes.empty()) window.choose(kind_.modes, mode);
        window.choose("availabledatasets", dataset);
        window.press(kind_.start);
    }

    /// The expression X1 + ... + Xn, each variable with a type, a range and bits of its own.
    void state(int variables) {
        const Driver& window = *window_;
        const bool strategy = kind_.name == "genes";
        std::string expression = "X1";
        for (int variable = 2; variable <= variables; ++variable) expression += fmt::format("+X{}", variable);
        window.type(strategy ? "edit40" : "edit29", expression);
        const char* types[] = {"Integer", "Real", "Binary"};
        for (int variable = 0; variable < variables; ++variable) {
            window.choose("listbox1", variable);
            window.choose(strategy ? "popupmenu3" : "popupmenu5", types[variable % 3]);
            window.type(strategy ? "edit36" : "edit31", std::to_string(-variable));
            window.type(strategy ? "edit37" : "edit32", std::to_string(7 + variable));
            if (window.enabled(strategy ? "edit39" : "edit33"))
                window.type(strategy ? "edit39" : "edit33", std::to_string(3 + variable));
            window.press(strategy ? "pushbutton8" : "pushbutton9");
        }
    }

    /// An empty expression.
    void clear() { window_->type(kind_.name == "genes" ? "edit40" : "edit29", ""); }

    const Kind& kind_;
    test::ScriptedUser& user_;
    const test::ScratchFolder& folder_;
    std::unique_ptr<Workspace> workspace_;
    std::optional<Driver> window_;
    int outputFiles_ = 0;
};

/// The environment variable that names the jobs of a new program, and the line of each job.
constexpr const char* jobsVariable = "BREVAK_MODEL_CHAIN_JOBS";

struct Job {
    std::string kind;
    std::filesystem::path model, probe, shown;
};

/// The new program: loads each model in a workspace of its own and writes what its test shows.
class LoadingProgram : public test::WindowTest {
public:
    void TestBody() override {
        std::ifstream jobs(std::getenv(jobsVariable));
        Job job;
        while (jobs >> job.kind >> job.model >> job.probe >> job.shown) {
            arma::mat probe;
            probe.load(job.probe.string(), arma::arma_binary);
            std::vector<std::pair<std::string, arma::mat>> datasets;
            if (!probe.is_empty()) datasets.emplace_back("probe", probe);
            Program program(kindNamed(job.kind), user, folder, datasets);
            user.answerFile(job.model);
            program.window().press(kindNamed(job.kind).load);
            user.dropUnusedAnswers();
            std::vector<std::string> shown = user.messages();
            const std::vector<std::string> test = program.tested();
            shown.insert(shown.end(), test.begin(), test.end());
            writeShown(job.shown, shown);
        }
    }
};

[[maybe_unused]] const bool loadingProgramRegistered = [] {
    if (!std::getenv(jobsVariable)) return false;
    testing::RegisterTest("LoadingProgram", "LoadsAndTests", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new LoadingProgram; });
    return true;
}();

/// Runs `jobs` in a new program, this one started again; false if it fails.
testing::AssertionResult inNewProgram(const std::vector<Job>& jobs, const test::ScratchFolder& folder) {
    const std::filesystem::path list = folder / "jobs.txt";
    {
        std::ofstream out(list);
        for (const Job& job : jobs)
            out << job.kind << ' ' << job.model << ' ' << job.probe << ' ' << job.shown << '\n';
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* inherited : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT", "GTEST_FILTER"})
        environment.remove(inherited);
    environment.insert(jobsVariable, QString::fromStdString(list.string()));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=LoadingProgram.LoadsAndTests", "--gtest_brief=1"});
    if (!program.waitForFinished(600'000) || program.exitStatus() != QProcess::NormalExit ||
        program.exitCode() != 0) {
        return testing::AssertionFailure() << "The new program failed:\n" << program.readAll().toStdString();
    }
    return testing::AssertionSuccess();
}

class ModelChains : public test::WindowTest {
protected:
    ModelChains() { user.otherwise(test::obliging(folder.path())); }

    /// Works each chain in a program of its own, then loads and tests its saved model in one new program.
    void expectEachLoadsAndTestsAlike(const std::vector<Chain>& chains) {
        std::vector<Job> jobs;
        std::vector<std::vector<std::string>> expected;
        for (const Chain& chain : chains) {
            SCOPED_TRACE(chain.name);
            const std::filesystem::path model = folder / (chain.name + ".mat");
            Program trainer(*chain.kind, user, folder, chain.datasets);
            std::vector<int> variables = chain.variables;
            std::string gestures;
            for (const Gesture& gesture : chain.gestures) {
                const std::vector<std::string> messages = trainer.perform(gesture, model, variables);
                gestures += fmt::format(
                    " {}{}{}", nameOf(gesture.move), gesture.dataset.empty() ? "" : " " + gesture.dataset,
                    messages.empty() ? "" : fmt::format(" ({})", fmt::join(messages, " ")));
            }
            // A chain whose every training was refused has no model to save.
            if (!std::filesystem::exists(model)) continue;
            expected.push_back(trainer.tested());
            const auto probe =
                std::ranges::find(chain.datasets, "probe", &std::pair<std::string, arma::mat>::first);
            const std::filesystem::path probeFile = folder / (chain.name + ".probe");
            (probe == chain.datasets.end() ? arma::mat() : probe->second)
                .save(probeFile.string(), arma::arma_binary);
            jobs.push_back({chain.kind->name, model, probeFile, folder / (chain.name + ".shown")});
            names_.push_back(chain.name + ":" + gestures);
        }
        ASSERT_TRUE(inNewProgram(jobs, folder));
        for (std::size_t i = 0; i < jobs.size(); ++i)
            EXPECT_EQ(readShown(jobs[i].shown), expected[i]) << names_[i];
    }

private:
    std::vector<std::string> names_;
};

class DrawnChains : public ModelChains, public testing::WithParamInterface<std::string> {};

TEST_P(DrawnChains, EverySavedModelLoadsInANewProgramAndTestsAlike) {
    const Kind& kind = kindNamed(GetParam());
    // Incremental learning takes more chains to reach the models of several runs of it.
    const unsigned count = kind.incremental ? 20 : 8;
    const auto position = static_cast<unsigned>(&kind - kinds().data());
    std::vector<Chain> chains;
    for (unsigned chain = 0; chain < count; ++chain)
        chains.push_back(drawnChain(kind, 1000 * position + chain));
    expectEachLoadsAndTestsAlike(chains);
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawnChains,
                         testing::Values("ecf", "ecmc", "efunn", "denfis", "mlpclass", "mlpreg", "rbfclass",
                                         "rbfreg", "mlrreg", "mlrclass", "logreg", "knnreg", "svm", "genes",
                                         "genga"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

/// Chains that users took, whose models the windows refused to load.
TEST_F(ModelChains, TheChainsThatUsersTookLoad) {
    const arma::mat twoClasses{{.1, .1, 1}, {.9, .9, 2}};
    const arma::mat oneClassTwice{{.1, .1, 1}, {.1, .1, 1}};
    const arma::mat series = test::example("mackey_glass.txt");
    const Gesture incrementalOnSame{Move::Incremental, "same"};
    std::vector<Chain> chains{
        // Each incremental run ends with a recall that adds a row to a node's samples.
        {"ecf_incremental_four_times",
         &kindNamed("ecf"),
         {{"train", twoClasses}, {"same", oneClassTwice}, {"probe", twoClasses}},
         {{Move::Train, "train"},
          incrementalOnSame,
          incrementalOnSame,
          incrementalOnSame,
          incrementalOnSame,
          {Move::Save}}},
        // Every on-line training adds to the errors of the passes, and a test forgets the samples learned.
        {"denfis_most_epochs_further_incremental",
         &kindNamed("denfis"),
         {{"train", series.head_rows(100)},
          {"three", series.rows(100, 102)},
          {"probe", series.rows(200, 219)}},
         {{Move::Train, "train", {{"edit_epochs", "500"}}},
          {Move::Train, "train"},
          {Move::Incremental, "three"},
          {Move::Incremental, "three"},
          {Move::Save}}},
        {"denfis_incremental_many_then_fewer",
         &kindNamed("denfis"),
         {{"train", series.head_rows(100)},
          {"many", series.rows(100, 699)},
          {"fewer", series.rows(700, 759)},
          {"probe", series.rows(800, 819)}},
         {{Move::Train, "train"},
          {Move::Train, "train"},
          {Move::Incremental, "many"},
          {Move::Incremental, "fewer"},
          {Move::Save}}},
        // No variables.
        {"genes_empty", &kindNamed("genes"), {}, {{Move::Save}}},
        {"genga_empty", &kindNamed("genga"), {}, {{Move::Save}}},
    };
    // More inputs than any earlier bound took.
    Random random(1);
    arma::mat wide = random.uniformMatrix(8, (1U << 20U) + 2);
    wide.col(wide.n_cols - 1) = arma::vec{1, 2, 1, 2, 1, 2, 1, 2};
    chains.push_back({"svm_gaussian_wide",
                      &kindNamed("svm"),
                      {{"train", wide}, {"probe", wide}},
                      {{Move::Train, "train", {{"menu_kernal", "Gaussian"}}}, {Move::Save}}});
    expectEachLoadsAndTestsAlike(chains);
}

TEST_F(ModelChains, AModelOfAnotherKindIsNamedWithTheKindThatTheWindowTakes) {
    const std::map<std::string, std::pair<std::string, std::string>> named{
        {"ecf", {"an ECF model", "ECF models"}},
        {"ecmc", {"an ECMC model", "ECMC models"}},
        {"efunn", {"an EFuNN model", "EFuNN models"}},
        {"denfis", {"a DENFIS model", "DENFIS models"}},
        {"mlpclass", {"a perceptron classifier", "perceptron classifiers"}},
        {"mlpreg", {"a perceptron predictor", "perceptron predictors"}},
        {"rbfclass", {"a radial basis classifier", "radial basis classifiers"}},
        {"rbfreg", {"a radial basis predictor", "radial basis predictors"}},
        {"mlrreg", {"a linear regression", "linear regressions"}},
        {"mlrclass", {"a linear classifier", "linear classifiers"}},
        {"logreg", {"a power law", "power laws"}},
        {"svm", {"a support vector classifier", "support vector classifiers"}},
        {"genes", {"an optimisation problem", "optimisation problems"}},
        {"genga", {"an optimisation problem", "optimisation problems"}},
        {"knnreg", {"a nearest-neighbour predictor", "nearest-neighbour predictors"}},
        {"ecm", {"an ECM clustering", "ECM clusterings"}},
    };
    Random random(1);
    const arma::mat inputs = random.uniformMatrix(12, 2);
    const arma::mat classes = arma::join_rows(inputs, 1 + arma::round(inputs.col(0)));
    const arma::mat targets = arma::join_rows(inputs, 1 + arma::sum(inputs, 1));
    std::vector<int> variables{2};
    for (const Kind& kind : kinds()) {
        const arma::mat& data = kind.task == Task::Classes ? classes : targets;
        Program trainer(kind, user, folder, {{"train", data}});
        trainer.perform({kind.task == Task::Problem ? Move::State : Move::Train, "train"}, {}, variables);
        variables = {2};
        EXPECT_THAT(trainer.perform({Move::Save}, folder / (kind.name + ".mat"), variables),
                    testing::IsEmpty());
    }
    for (const Kind& window : kinds()) {
        Program loading(window, user, folder, {});
        for (const Kind& saved : kinds()) {
            const std::filesystem::path file = folder / (saved.name + ".mat");
            std::vector<std::string> shown = loading.perform({Move::Load}, file, variables);
            const auto& [held, taken] = named.at(saved.name);
            if (held == named.at(window.name).first) {
                EXPECT_THAT(shown, testing::IsEmpty()) << window.name << " loading " << saved.name;
            } else {
                EXPECT_THAT(shown,
                            testing::ElementsAre(fmt::format(
                                "{}.mat does not fit this window: it holds {}, and this window takes {}.",
                                saved.name, held, named.at(window.name).second)))
                    << window.name << " loading " << saved.name;
            }
        }
    }
}

}  // namespace
}  // namespace brevak
