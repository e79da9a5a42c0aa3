#include <fmt/format.h>

#include "crossval/session.h"
#include "crossval/windows/crossval_window.h"
#include "ecos/clustering/windows/clustering_windows.h"
#include "ecos/predictor_windows/predictor_windows.h"
#include "learners/windows/learner_windows.h"
#include "networks/windows/network_windows.h"
#include "support/windows/window_test.h"

// Every run of a window that leaves a model, and every session of cross-validation, saved, loaded in a new
// window of a new program and saved again: each copy tests as the window that trained it does.

namespace brevak {
namespace {

using test::Driver;
using testing::IsEmpty;

/// A window that saves a model, as its user works it.
struct Kind {
    std::string name;
    Window& (*open)(Workspace&);
    std::string axes;
    std::vector<std::string> readouts;  ///< what a test shows besides its plot
    std::string formula = {};           ///< the button that shows the model as a formula, if it must be asked
    std::string saveOutput = "mSavePOutput";
    std::string load = "loadnetwork";
    std::string save = "savenetwork";
    bool clusters = false;  ///< has no test: a further run on the same data shows what the model holds
};

const Kind kinds[] = {
    {"mlpclass", networks::mlpclass, "mlpclassaxes", {"edit_accuracy"}},
    {"mlpreg", networks::mlpreg, "mlpregaxes", {"edit_rmse", "edit_ndei"}},
    {"rbfclass", networks::rbfclass, "rbfclassaxes", {"edit_accuracy"}},
    {"rbfreg", networks::rbfreg, "rbfregaxes", {"edit_rmse", "edit_ndei"}, {}, "mSaveOutput"},
    {"mlrreg",
     learners::mlrreg,
     "mlrregaxes",
     {"edit_rmse", "edit_ndei", "edit_formula"},
     "btn_formula",
     "mSaveOutput"},
    {"mlrclass", learners::mlrclass, "ldaclassaxes", {"edit_accuracy", "edit_formula"}, {}, "mSaveOutput"},
    // A load leaves the formula of the power law as it was, and the window has no button to show it.
    {"logreg", learners::logreg, "logregaxes", {"edit_rmse", "edit_ndei"}, {}, "mSaveOutput"},
    {"knnreg", learners::knnreg, "knnregaxes", {"edit_rmse", "edit_ndei"}},
    {"svmclassgui", learners::svmclassgui, "svmclassaxes", {"edit_accuracy"}},
    {"efunn", ecos::efunnreg, "axes1", {"text16", "text18", "text36"}, {}, "SaveOutput", "LoadN", "Save"},
    {"denfis",
     ecos::denfisguiexe,
     "axes1",
     {"text16", "text18", "text36"},
     {},
     "SaveOutput",
     "LoadN",
     "Save"},
    {.name = "ecm",
     .open = ecos::ecmgui,
     .axes = "clusteraxes",
     .readouts = {"edit_clusters"},
     .saveOutput = "mSaveIndices",
     .save = "btn_save",
     .clusters = true},
};

const Kind& kind(const std::string& name) {
    return *std::ranges::find(kinds, name, &Kind::name);
}

/// A run that leaves a model: a mode, with boxes typed and popups chosen before it starts.
struct Step {
    std::string mode;
    bool onPart = false;  ///< runs on every other row of the row's dataset, which the test does not see
    std::vector<std::pair<std::string, std::string>> typed = {};
    std::vector<std::pair<std::string, std::string>> chosen = {};  ///< a switch with no item is pressed
};

struct Row {
    std::string kind;
    std::string dataset;
    std::string runs;  ///< names the steps
    std::vector<Step> steps;
};

/// A test name: letters, digits and underscores.
std::string rowName(const testing::TestParamInfo<Row>& info) {
    std::string name = info.param.kind + "_" + info.param.dataset + "_" + info.param.runs;
    std::ranges::replace_if(
        name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

arma::mat dataset(const std::string& name) {
    if (name == "two") return {{5.1, 3.5, 1.4, 0.2, 1}, {7.0, 3.2, 4.7, 1.4, 2}};
    if (name == "mackey") return test::example("mackey_glass.txt").head_rows(300);
    // One input: the last of the series, or the petal length.
    if (name == "series1") return dataset("mackey").cols(arma::uvec{3, 4});
    if (name == "iris1") return test::example("iris.txt").cols(arma::uvec{2, 4});
    return test::example(name + ".txt");
}

const Step train{"Train"};
const Step trainOnPart{"Train", true};

std::vector<Row> rows() {
    std::vector<Row> table;
    const auto add = [&](const std::string& kind, std::initializer_list<const char*> datasets,
                         const std::string& runs, const std::vector<Step>& steps) {
        for (const char* name : datasets) table.push_back({kind, name, runs, steps});
    };
    // A goal of precision that the first cycle meets stops the training there.
    const Step stoppedByGoal{"Train", false, {{"edit_vprecision", "10"}, {"edit_fprecision", "10"}}};
    const Step quasiNewton{"Train", false, {}, {{"menu_optimisation", "quasinew"}}};
    // Two samples have room for one centre.
    const Step oneUnit{"Train", false, {{"edit_hidden", "1"}}};
    const Step oneUnitToGoal{
        "Train", false, {{"edit_hidden", "1"}, {"edit_vprecision", "10"}, {"edit_fprecision", "10"}}};
    for (const char* network : {"mlpclass", "rbfclass"}) {
        add(network, {"iris", "wine"}, "train", {train});
        add(network, {"iris", "wine"}, "goal", {stoppedByGoal});
        add(network, {"two"}, "train", {oneUnit});
        add(network, {"two"}, "goal", {oneUnitToGoal});
        add(network, {"iris"}, "again", {train, train});
    }
    // The perceptron answers the wine's large inputs alike, and says so.
    add("mlpreg", {"iris", "mackey"}, "train", {train});
    add("rbfreg", {"iris", "wine", "mackey"}, "train", {train});
    for (const char* network : {"mlpreg", "rbfreg"}) {
        add(network, {"two"}, "train", {oneUnit});
        add(network, {"mackey"}, "goal", {stoppedByGoal});
        add(network, {"two"}, "goal", {oneUnitToGoal});
        add(network, {"mackey"}, "again", {train, train});
    }
    // A predictor of one softmax output answers 1 to every sample, and says so.
    for (const char* function : {"logistic", "softmax"})
        add("mlpclass", {"iris"}, function, {{"Train", false, {}, {{"menu_actfunction", function}}}});
    add("mlpreg", {"mackey"}, "logistic", {{"Train", false, {}, {{"menu_actfunction", "logistic"}}}});
    for (const char* function : {"tps", "r4logr"}) {
        add("rbfclass", {"iris"}, function, {{"Train", false, {}, {{"menu_actfunction", function}}}});
        add("rbfreg", {"mackey"}, function, {{"Train", false, {}, {{"menu_actfunction", function}}}});
    }
    add("mlpclass", {"iris"}, "quasinew", {quasiNewton});
    add("mlpreg", {"mackey"}, "quasinew", {quasiNewton});
    for (const char* learner : {"mlrclass", "svmclassgui"})
        add(learner, {"iris", "wine", "two"}, "train", {train});
    for (const char* learner : {"mlrreg", "logreg", "knnreg"})
        add(learner, {"iris", "wine", "mackey", "two"}, "train", {train});
    for (const char* kernel : {"Gaussian", "Linear"})
        add("svmclassgui", {"iris", "two"}, kernel, {{"Train", false, {}, {{"menu_kernal", kernel}}}});

    const Step incremental{"Incremental learning"};
    for (const char* predictor : {"efunn", "denfis"}) {
        add(predictor, {"iris", "wine", "mackey", "two"}, "train", {train});
        add(predictor, {"iris", "wine", "mackey", "two"}, "further", {train, train});
        add(predictor, {"iris", "wine", "mackey"}, "incremental", {incremental});
        add(predictor, {"iris", "wine", "mackey", "two"}, "further_incremental", {train, incremental});
        add(predictor, {"wine", "mackey", "two"}, "further_on_part", {train, trainOnPart});
        add(predictor, {"wine", "mackey"}, "part_further", {trainOnPart, train});
        add(predictor, {"mackey"}, "incremental_on_part", {train, {"Incremental learning", true}});
    }
    add("efunn", {"wine", "mackey"}, "selftuning", {{"Train", false, {}, {{"menu_version", "Self-tuning"}}}});
    add("efunn", {"mackey"}, "selftuning_further",
        {{"Train", false, {}, {{"menu_version", "Self-tuning"}}}, train, incremental});
    add("efunn", {"wine", "mackey"}, "takagisugeno",
        {{"Train", false, {}, {{"menu_version", "Takagi-Sugeno"}}}});
    add("efunn", {"mackey"}, "recurrent", {{"Train", false, {}, {{"chk_recurrent", ""}}}, incremental});
    add("efunn", {"mackey"}, "pruned",
        {{"Train", false, {{"edit_pruning", "0.5"}, {"edit_nodeage", "10"}}}, train});

    for (const char* classifier : {"mlpclass", "rbfclass", "mlrclass", "svmclassgui"})
        add(classifier, {"iris1"}, "train", {train});
    for (const char* predictor : {"mlpreg", "rbfreg", "mlrreg", "logreg", "knnreg", "efunn", "denfis"})
        add(predictor, {"series1"}, "train", {train});
    for (const char* predictor : {"efunn", "denfis"})
        add(predictor, {"series1"}, "incremental", {incremental});

    const Step cluster{""};
    add("ecm", {"iris", "wine", "mackey", "two"}, "train", {cluster});
    add("ecm", {"iris", "wine"}, "further", {cluster, {"", false, {{"edit_threshold", "0.05"}}}});
    add("ecm", {"wine", "mackey"}, "part_further", {{"", true}, cluster});
    return table;
}

class RoundTrip : public test::WindowTest, public testing::WithParamInterface<Row> {
protected:
    /// A program of its own, with the row's dataset, and its window.
    struct Program {
        std::unique_ptr<Workspace> workspace;
        Driver window;
    };

    Program program(Workspace* shared = nullptr) {
        auto own = shared ? nullptr : std::make_unique<Workspace>(Random(1));
        Workspace& used = shared ? *shared : *own;
        used.brevakdata.append({GetParam().dataset, data});
        used.brevakdata.append({"part", data.rows(arma::regspace<arma::uvec>(0, 2, data.n_rows - 1))});
        Driver window(own_.open(used));
        test::settle();
        window.choose("availabledatasets", GetParam().dataset);
        return {std::move(own), window};
    }

    void run(const Driver& window, const Step& step) {
        for (const auto& [tag, text] : step.typed) window.type(tag, text);
        for (const auto& [tag, item] : step.chosen)
            item.empty() ? window.press(tag) : window.choose(tag, item);
        if (!step.mode.empty()) window.choose("menu_mode", step.mode);
        window.choose("availabledatasets", step.onPart ? "part" : GetParam().dataset);
        window.press("btn_start");
    }

    void use(const Driver& window, const std::string& command, const std::string& file) {
        user.answerFile(folder / file);
        window.press(command);
    }

    /// What a test of the model on the row's dataset shows: its read-outs, its plot and its outputs. A run
    /// that draws takes the same draws each time.
    std::vector<std::string> tested(const Driver& window, Workspace& workspace) {
        workspace.random = Random(2);
        window.choose("availabledatasets", GetParam().dataset);
        if (own_.clusters) {
            window.press("btn_start");
        } else {
            window.choose("menu_mode", "Test");
            window.press("btn_start");
        }
        if (!own_.formula.empty()) window.press(own_.formula);
        std::vector<std::string> shown = user.messages();
        for (const std::string& tag : own_.readouts) shown.push_back(tag + ": " + window.text(tag));
        shown.push_back(fmt::format("{}", window.plot(own_.axes).items.size()));
        for (const PlotItem& item : window.plot(own_.axes).items) {
            if (const auto* line = std::get_if<Line>(&item)) {
                shown.push_back(fmt::format("line {}", fmt::join(line->y, " ")));
            } else if (const auto* markers = std::get_if<Markers>(&item)) {
                shown.push_back(
                    fmt::format("markers {} / {}", fmt::join(markers->x, " "), fmt::join(markers->y, " ")));
            }
        }
        const std::string outputs = "outputs" + std::to_string(++outputFiles_) + ".txt";
        use(window, own_.saveOutput, outputs);
        user.messages();
        shown.push_back(folder.read(outputs));
        return shown;
    }

    const Kind& own_ = kind(GetParam().kind);
    const arma::mat data = dataset(GetParam().dataset);

private:
    int outputFiles_ = 0;
};

TEST_P(RoundTrip, TheLoadedModelTestsAsTheWindowThatTrainedIt) {
    const Program trainer = program(&workspace);
    for (const Step& step : GetParam().steps) {
        run(trainer.window, step);
        ASSERT_THAT(user.messages(), IsEmpty()) << step.mode;
    }
    use(trainer.window, own_.save, "model.mat");
    ASSERT_THAT(user.messages(), IsEmpty());
    const std::vector<std::string> expected = tested(trainer.window, workspace);

    // The file that a loaded model is saved to loads again, and the same.
    std::vector<Program> others;
    for (const char* file : {"model.mat", "again.mat"}) {
        SCOPED_TRACE(file);
        const Program& other = others.emplace_back(program());
        use(other.window, own_.load, file);
        ASSERT_THAT(user.messages(), IsEmpty());
        use(other.window, own_.save, "again.mat");
        ASSERT_THAT(user.messages(), IsEmpty());
        EXPECT_EQ(tested(other.window, *other.workspace), expected);
    }
    while (!others.empty()) others.pop_back();
}

INSTANTIATE_TEST_SUITE_P(Windows, RoundTrip, testing::ValuesIn(rows()), rowName);

/// A session of cross-validation, and the window of its method.
struct Session {
    std::string kind;
    crossval::Task task;
    std::string method;
    std::string dataset;
    std::string rule;  ///< the size of a transductive session's neighbourhood; empty for an inductive one
    std::string sampling = "Interleave";
    std::string hidden = {};  ///< typed into the parameter dialog, if not its first value
};

std::vector<Session> sessions() {
    using enum crossval::Task;
    const std::vector<std::pair<std::string, std::string>> predictors{
        {"mlrreg", "Multiple Linear Regression"},
        {"logreg", "Logarithmic Regression"},
        {"mlpreg", "Multi-Layer Perceptron"},
        {"rbfreg", "Radial Basis Function"},
        {"denfis", "Dynamic Evolving Neuro-Fuzzy Inference System"}};
    const std::vector<std::pair<std::string, std::string>> classifiers{
        {"mlrclass", "Multiple Linear Regression"},
        {"svmclassgui", "Support Vector Machine"},
        {"mlpclass", "Multi-Layer Perceptron"},
        {"rbfclass", "Radial Basis Function"}};
    std::vector<Session> table;
    // Each of two folds of two samples learns one, which gives no power law and room for one centre.
    for (const auto& [kind, method] : predictors) {
        if (kind != "logreg")
            table.push_back({kind, Prediction, method, "two", "", "Interleave", kind == "rbfreg" ? "1" : ""});
    }
    for (const auto& [kind, method] : classifiers)
        table.push_back(
            {kind, Classification, method, "two", "", "Interleave", kind == "rbfclass" ? "1" : ""});
    // The first fold of iris in its order holds the first class alone, which the others do not teach.
    for (const auto& [kind, method] : classifiers)
        table.push_back({kind, Classification, method, "iris", "", "Sequential"});
    for (const char* rule : {"", crossval::choice::squareRoot}) {
        for (const auto& [kind, method] : predictors) {
            for (const char* dataset : {"iris", "mackey"})
                table.push_back({kind, Prediction, method, dataset, rule});
        }
        for (const auto& [kind, method] : classifiers) {
            for (const char* dataset : {"iris", "wine"})
                table.push_back({kind, Classification, method, dataset, rule});
        }
    }
    return table;
}

std::string sessionName(const testing::TestParamInfo<Session>& info) {
    return info.param.kind + "_" + info.param.dataset + (info.param.rule.empty() ? "_inductive" : "_local") +
           (info.param.sampling == "Interleave" ? "" : "_" + info.param.sampling);
}

class SessionRoundTrip : public test::WindowTest, public testing::WithParamInterface<Session> {
protected:
    SessionRoundTrip() {
        add(GetParam().dataset, dataset(GetParam().dataset));
        cv.choose("availabledatasets", GetParam().dataset);
    }

    /// Three sessions of the method with its first parameters; the first is run.
    void runFirstSession() {
        const Session& own = GetParam();
        const crossval::Method& method = crossval::findMethod(own.task, own.method);
        user.answerItems({crossval::taskName(own.task)});
        user.answerItems({method.label});
        if (!own.hidden.empty()) {
            // The boxes are numbered from the bottom, and the number of hidden units is the first.
            user.answerWith([&, top = "v" + std::to_string(method.items.size())](QDialog& shown) {
                const Driver dialog(shown);
                dialog.type(top, own.hidden);
                dialog.press("btnOK");
            });
        } else if (!method.items.empty()) {
            user.answer("Okay");
        }
        user.answerItems({"K-Fold", own.sampling});
        if (own.dataset == "two") {
            user.answerItems({"User Specifies"});
            user.answerText("2");
        } else {
            user.answerItems({"3"});
        }
        user.answerItems({own.rule.empty() ? crossval::choice::inductive : "Transductive"});
        if (!own.rule.empty()) user.answerItems({own.rule});
        if (own.task == crossval::Task::Classification) user.answerItems({crossval::choice::allFeatures});
        cv.press("btn_CreateSession");
        cv.chooseLines("listbox_sessions", {0});
        cv.press("btn_Start");
        EXPECT_THAT(user.messages(), testing::ElementsAre("Selected sessions have been processed."));
    }

    /// The score of the session as its report gives it.
    double reported() {
        cv.press("btn_Visualise");
        const Driver report = test::windowsTitled("Brevak Plus Cross Validation Report").at(0);
        for (const std::string& line : report.items("listbox_rules")) {
            const std::size_t score =
                line.find(GetParam().task == crossval::Task::Prediction ? "RMSE: " : " : ");
            if (line.starts_with("Fold 1") && score != std::string::npos)
                return std::stod(line.substr(line.find_first_of("0123456789.", score + 3)));
        }
        ADD_FAILURE() << "The report gives no score of the session.";
        return arma::datum::nan;
    }

    /// The rows that the session tested, as View Testing Data adds them to the list.
    arma::mat testedRows() {
        cv.press("btn_ViewTestingData");
        const Driver editor =
            test::windowsTitled("Brevak-Array Viewer, " + cv.items("listbox_sessions")[0] + "_TestData")
                .at(0);
        user.answerText("tested");
        editor.press("BTNsaveas");
        return lastDataset();
    }

    const Driver cv{crossval::cvgui(workspace)};
};

TEST_P(SessionRoundTrip, TheSavedModelTestsAsTheSessionDid) {
    runFirstSession();
    user.answerFile(folder / "model.mat");
    cv.press("btn_SaveNetwork");
    ASSERT_THAT(user.messages(), IsEmpty());
    // A local session keeps the model of its last test sample alone, which its report does not single out.
    const std::optional<double> score = GetParam().rule.empty() ? std::optional(reported()) : std::nullopt;
    const arma::mat tested = testedRows();

    const Kind& own = kind(GetParam().kind);
    const std::string shown = own.readouts.front() == "edit_accuracy" ? "edit_accuracy"
                              : own.name == "denfis"                  ? "text18"
                                                                      : "edit_rmse";
    std::vector<std::unique_ptr<Workspace>> programs;
    std::vector<std::string> scores;
    for (const char* file : {"model.mat", "again.mat"}) {
        SCOPED_TRACE(file);
        Workspace& program = *programs.emplace_back(std::make_unique<Workspace>(Random(1)));
        program.brevakdata.append({"tested", tested});
        const Driver window(own.open(program));
        test::settle();
        user.answerFile(folder / file);
        window.press(own.load);
        ASSERT_THAT(user.messages(), IsEmpty());
        user.answerFile(folder / "again.mat");
        window.press(own.save);
        window.choose("availabledatasets", "tested");
        window.choose("menu_mode", "Test");
        window.press("btn_start");
        ASSERT_THAT(user.messages(), IsEmpty());
        scores.push_back(window.text(shown));
    }
    // The report rounds to two decimals.
    if (score) {
        EXPECT_NEAR(std::stod(scores[0]), *score, 0.005 + 1e-9) << scores[0];
    }
    EXPECT_EQ(scores[1], scores[0]);
    while (!programs.empty()) programs.pop_back();
}

INSTANTIATE_TEST_SUITE_P(CrossValidation, SessionRoundTrip, testing::ValuesIn(sessions()), sessionName);

}  // namespace
}  // namespace brevak
