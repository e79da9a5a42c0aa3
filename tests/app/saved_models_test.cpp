#include <fmt/format.h>

#include "crossval/validation.h"
#include "crossval/windows/crossval_window.h"
#include "ecos/classifier_windows/classification_window.h"
#include "ecos/classifiers/ecmc.h"
#include "ecos/integration_window/integration_window.h"
#include "optimise/classifier/tuning_problem.h"
#include "optimise/classifier/windows/classifier_optimisers.h"
#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "platform/text/numbers.h"
#include "shell/data/cvsplit.h"
#include "shell/data/samples.h"
#include "support/windows/window_test.h"

// Every window and run that leaves an evolving classifier saves it in a file that a new classification
// window loads, and the loaded model tests as the saved one did.

namespace brevak {
namespace {

using ecos::ClassifierType;
using test::Driver;
using testing::ElementsAre;
using testing::IsEmpty;

/// What a classification window shows of a test, and the classes that it writes out.
struct TestOutput {
    std::vector<std::string> readouts;  ///< classes, nodes, correct samples
    std::vector<std::string> misclassified;
    std::string classes;

    bool operator==(const TestOutput&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const TestOutput& output) {
        return out << fmt::format("{} | {} | {} lines", fmt::join(output.readouts, ", "),
                                  fmt::join(output.misclassified, " "),
                                  std::ranges::count(output.classes, '\n'));
    }
};

arma::vec classesOf(const TestOutput& output) {
    std::istringstream lines(output.classes);
    arma::vec classes;
    classes.load(lines, arma::raw_ascii);
    return classes;
}

/// A file that a window saved, and what a window that loads it must show when it tests `data`.
struct Saved {
    std::filesystem::path file;
    ClassifierType type;
    arma::mat data;
    std::function<void(const TestOutput&)> expectSame;
};

/// How a cross-validation window makes its sessions, and the fold whose session is run.
struct SessionPlan {
    std::string training = crossval::choice::inductive;  ///< or how the size of a neighbourhood is chosen
    std::string sampling = "Interleave";
    int folds = 2;
    std::size_t fold = 0;
};

struct Dataset {
    std::string name;
    arma::mat data;
};

void PrintTo(const Dataset& dataset, std::ostream* out) {
    *out << dataset.name;
}

class SavedModels : public test::WindowTest, public testing::WithParamInterface<Dataset> {
protected:
    SavedModels() { add("data", data); }

    Driver classification(ClassifierType type) {
        Driver window(ecos::classcombo(workspace, type));
        test::settle();
        return window;
    }

    void start(const Driver& window, const std::string& mode, const std::string& dataset = "data") {
        window.choose("availabledatasets", dataset);
        window.choose("popupmenu3", mode);
        window.press("BTNstart");
    }

    TestOutput test(const Driver& window, const arma::mat& tested) {
        add("tested", tested);
        test::settle();
        start(window, "Test", "tested");
        const std::string file = "classes " + std::to_string(++tests_);
        user.answerFile(folder / file);
        window.press("SaveOutput");
        workspace.brevakdata.remove(workspace.brevakdata.size() - 1);
        return {{window.text("text27"), window.text("text16"), window.text("text18")},
                window.items("popupmenu1"),
                folder.read(file + ".txt")};
    }

    /// Saves the model of the classification window, after testing it there.
    Saved saveFrom(const Driver& window, ClassifierType type, const std::string& name) {
        const TestOutput shown = test(window, data);
        user.answerFile(folder / name);
        window.press("Save");
        window.close();
        test::settle();
        return {folder / (name + ".mat"), type, data,
                [shown](const TestOutput& loaded) { EXPECT_EQ(loaded, shown); }};
    }

    Saved trained(ClassifierType type, int runs, const std::string& name) {
        const Driver window = classification(type);
        for (int run = 0; run < runs; ++run) start(window, "Train");
        return saveFrom(window, type, name);
    }

    Saved learnedIncrementally() {
        const Driver window = classification(ClassifierType::Ecf);
        start(window, "Train");
        start(window, "Incremental learning");
        EXPECT_EQ(window.text("text30"), "Incremental Learning Completed");
        return saveFrom(window, ClassifierType::Ecf, "incremental");
    }

    Saved loadedAndSavedAgain(const Saved& first, const std::string& name) {
        const Driver window = classification(first.type);
        user.answerFile(first.file);
        window.press("LoadN");
        return saveFrom(window, first.type, name);
    }

    /// Cross-validates by `method`, runs the session of one fold and saves its model. By default the session
    /// is the first of two interleaved folds, whose held fold is every other sample from the first.
    Saved crossValidated(const std::string& method, const std::string& name, const SessionPlan& plan = {}) {
        const Driver window(crossval::cvgui(workspace));
        test::settle();
        window.choose("availabledatasets", "data");
        user.answerItems({"Classification"});
        user.answerItems({method});
        user.answer("Okay");
        user.answerItems({"K-Fold", plan.sampling, "No"});
        if (plan.folds == 2) {
            user.answerItems({"User Specifies"});
            user.answerText("2");
        } else {
            user.answerItems({std::to_string(plan.folds)});
        }
        const bool local = plan.training != crossval::choice::inductive;
        user.answerItems({local ? "Transductive" : crossval::choice::inductive});
        if (local) user.answerItems({plan.training});
        user.answerItems({"No Feature Selection"});
        window.press("btn_CreateSession");
        window.chooseLines("listbox_sessions", {plan.fold});
        window.press("btn_Start");
        EXPECT_THAT(user.messages(), ElementsAre("Selected sessions have been processed."));
        user.answerFile(folder / name);
        window.press("btn_SaveNetwork");
        window.press("btn_Visualise");
        const Driver report = test::windowsTitled("Brevak Plus Cross Validation Report").at(0);
        const std::vector<std::string> lines = report.items("listbox_rules");
        const auto heading = std::ranges::find(lines, "=== Summary Overall Accuracy ===");
        EXPECT_NE(heading, lines.end());
        const std::string accuracy = heading == lines.end() ? "" : *std::next(heading);
        report.close();
        window.close();
        test::settle();

        // The same session again, for the answer that it gave each test sample.
        const crossval::Method& own = crossval::findMethod(crossval::Task::Classification, method);
        const crossval::CvSettings settings{
            .method = &own,
            .param = own.defaults(),
            .folds = static_cast<double>(plan.folds),
            .resamplemode = plan.sampling == "Sequential" ? SplitMode::Sequential : SplitMode::Interleave,
            .normalise = false,
            .trainmode = plan.training,
            .feature_selection = crossval::choice::allFeatures};
        crossval::CvSession session =
            crossval::createsessions(settings, {"data", data}, workspace.random).sessions.at(plan.fold);
        crossval::validatenetwork(session, workspace.random);
        // A local session saves the model of its last test sample.
        const arma::uword tested = local ? 1 : session.poutput->n_elem;
        const arma::mat held = session.data().testdata.tail_rows(tested);
        const arma::vec answers = session.poutput->tail(tested);

        const ClassifierType type =
            method.starts_with("Evolving Classificaiton") ? ClassifierType::Ecf : ClassifierType::Ecmc;
        const std::filesystem::path file = folder / (name + ".mat");
        return {file, type, held, [=](const TestOutput& loaded) {
                    const Value saved = readMatVariable(file, "res").value();
                    const double lowest = type == ClassifierType::Ecf
                                              ? fromValue<ecos::EcfNetwork>(saved).MinOutput
                                              : fromValue<ecos::EcmcNetwork>(saved).MinOutput;
                    EXPECT_TRUE(arma::approx_equal(classesOf(loaded) + lowest - 1, answers, "absdiff", 0))
                        << "answered " << classesOf(loaded).t() << "in place of " << answers.t();
                    if (local) return;
                    const double correct = std::stod(loaded.readouts[2]);
                    EXPECT_EQ(accuracy.substr(0, accuracy.find(' ')),
                              fmt::format("{:.2f}", 100 * correct / static_cast<double>(held.n_rows)));
                }};
    }

    /// The best of a short search that trains on the data and scores on them too.
    Saved tuned(Window& (*open)(Workspace&), const std::string& generations, const std::string& separate,
                const std::string& best, const std::string& name) {
        const Driver window(open(workspace));
        test::settle();
        window.type(generations, "2");
        window.press(separate);
        window.choose("availabledatasets2", "data");
        window.choose("availabledatasets3", "data");
        window.press("pushbutton1");
        const std::string score = window.text(best);
        user.answerFile(folder / name);
        window.press("SaveN");
        window.close();
        test::settle();
        return {folder / (name + ".mat"), ClassifierType::Ecf, data, [this, score](const TestOutput& loaded) {
                    // The network learned all the data, so its lowest class is theirs.
                    const arma::vec labels = targetsOf(data);
                    const arma::vec classes = classesOf(loaded) + labels.min() - 1;
                    EXPECT_EQ(num2str(optimise::meanClassAccuracy(labels, classes)), score);
                }};
    }

    const arma::mat& data = GetParam().data;

private:
    int tests_ = 0;
};

TEST_P(SavedModels, OpenInANewWindowAndTestAsTheyDidWhenSaved) {
    const bool twoSamples = data.n_rows == 2;
    std::vector<std::pair<std::string, Saved>> rows;
    rows.emplace_back("trained", trained(ClassifierType::Ecf, 1, "trained"));
    rows.emplace_back("trained further", trained(ClassifierType::Ecf, 2, "further"));
    rows.emplace_back("learned incrementally", learnedIncrementally());
    rows.emplace_back("incremental, loaded and saved again",
                      loadedAndSavedAgain(rows.back().second, "again"));
    rows.emplace_back("ECMC trained", trained(ClassifierType::Ecmc, 1, "ecmc"));
    rows.emplace_back("ECMC loaded and saved again", loadedAndSavedAgain(rows.back().second, "ecmc again"));
    const std::string ecf = "Evolving Classificaiton Function";
    const std::string ecmc = "Evolving Clustering Method for Classification";
    rows.emplace_back("cross-validated", crossValidated(ecf, "session"));
    // Every training part of two samples holds a single class, which ECMC refuses, and which a local model
    // answers without training.
    if (!twoSamples) {
        rows.emplace_back("ECMC cross-validated", crossValidated(ecmc, "ecmc session"));
        for (const auto& [kind, method] : {std::pair{"", ecf}, {"ECMC ", ecmc}}) {
            // The last test sample's neighbours are of the last two classes of iris by either rule; of wine,
            // of all three by the first rule and of the first and the last by the second.
            for (const char* rule : {crossval::choice::squareRoot, crossval::choice::threeEighths}) {
                rows.emplace_back(
                    fmt::format("{}local, {}", kind, rule),
                    crossValidated(method, fmt::format("{}local {}", kind, rows.size()), {.training = rule}));
            }
            // In file order, the first fold holds the whole first class, and the second the second.
            for (const std::size_t fold : {0, 1}) {
                const std::string name = fmt::format("{}fold {} of three in order", kind, fold + 1);
                rows.emplace_back(
                    name, crossValidated(method, name, {.sampling = "Sequential", .folds = 3, .fold = fold}));
            }
        }
    }
    rows.emplace_back("tuned by ES", tuned(optimise::es, "edit2", "checkbox3", "text28", "es"));
    rows.emplace_back("tuned by GA", tuned(optimise::ga, "edit1", "checkbox6", "text23", "ga"));

    for (const auto& [name, saved] : rows) {
        SCOPED_TRACE(name);
        const Driver window = classification(saved.type);
        user.answerFile(saved.file);
        window.press("LoadN");
        EXPECT_THAT(user.messages(), IsEmpty());
        EXPECT_EQ(window.text("text30"), "Network Trained");
        saved.expectSame(test(window, saved.data));
        window.close();
        test::settle();

        // The other windows that load an ECF take it too.
        if (saved.type == ClassifierType::Ecf) {
            const Driver integration(ecos::integrategui(workspace));
            user.answerFile(saved.file);
            integration.press("mloadnetwork1");
            EXPECT_EQ(integration.text("txt_network1"), saved.file.filename().string());
            integration.close();
            const Driver strategy(optimise::es(workspace));
            user.answerFile(saved.file);
            strategy.press("LoadN");
            EXPECT_EQ(strategy.text("text45"), "Network Loaded");
            strategy.close();
            EXPECT_THAT(user.messages(), IsEmpty());
            test::settle();
        }
    }
}

arma::mat irisOfTwoSamples() {
    return test::example("iris.txt").rows(arma::uvec{0, 50});
}

INSTANTIATE_TEST_SUITE_P(, SavedModels,
                         testing::Values(Dataset{"iris", test::example("iris.txt")},
                                         Dataset{"wine", test::example("wine.txt")},
                                         Dataset{"two", irisOfTwoSamples()}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brevak
