#include "crossval/windows/crossval_window.h"

#include <QProgressBar>
#include <thread>

#include "crossval/methods.h"
#include "ecos/classifier_windows/classification_window.h"
#include "ecos/predictor_windows/predictor_windows.h"
#include "learners/windows/learner_windows.h"
#include "networks/windows/network_windows.h"
#include "support/windows/window_test.h"

namespace brevak::crossval {
namespace {

using test::Driver;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

constexpr const char* processed = "Selected sessions have been processed.";
constexpr const char* mark = " -Processed- ";

class CrossValidationWindow : public test::WindowTest {
protected:
    CrossValidationWindow() { test::settle(); }

    /// Answers one menu dialog after another.
    void choose(const std::vector<std::vector<std::string>>& dialogs) {
        for (const auto& items : dialogs) user.answerItems(items);
    }

    /// Adds three sessions with default parameters; transductive ones if a size rule is given.
    void create(const Method& method, const std::string& sampling, const std::string& rule = {}) {
        choose({{taskName(method.task)}, {method.label}});
        if (!method.items.empty()) user.answer("Okay");
        choose({{"K-Fold", sampling}, {"3"}, {rule.empty() ? "Inductive" : "Transductive"}});
        if (!rule.empty()) choose({{rule}});
        if (method.task == Task::Classification) choose({{"No Feature Selection"}});
        window.press("btn_CreateSession");
    }

    void expectMessage(const std::string& button, const std::string& text) {
        window.press(button);
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr(text))) << button;
    }

    void useExample(const std::string& name) {
        addExample(name);
        window.choose("availabledatasets", name);
    }

    /// Enough samples of 20 inputs and three classes that an ECF session outlasts the delay of a bar.
    void useManySamples() {
        Random draws(3);
        arma::mat data = draws.uniformMatrix(10000, 21);
        data.col(20) = arma::floor(data.col(20) * 3) + 1;
        add("random", data);
        window.choose("availabledatasets", "random");
    }

    std::vector<std::string> lines() const { return window.items("listbox_sessions"); }

    const Method& svm = findMethod(Task::Classification, "Support Vector Machine");
    const Driver window{cvgui(workspace)};
};

TEST_F(CrossValidationWindow, CreatesRunsAndReports) {
    useExample("iris.txt");
    choose({{"Classification"}, {"Evolving Classificaiton Function"}});
    user.answerWith([](QDialog& shown) {
        const Driver dialog(shown);
        dialog.screenshot("paramfig");
        EXPECT_EQ(dialog.text("v1"), "4");
        dialog.type("v3", "5");
        dialog.press("btnOK");
    });
    choose({{"K-Fold", "Interleave", "Yes"}, {"User Specifies"}});
    for (const char* typed : {"1", "151", "many", "2.5", "5"}) user.answerText(typed);
    choose({{"Inductive"}});
    user.cancel();  // only declines feature selection
    window.press("btn_CreateSession");
    EXPECT_THAT(
        user.questions(),
        Contains("Step 3.1.1: Number of Folds | Please specify the number of folds (2-150)").Times(5));

    expectMessage("btn_Visualise", "Predicted output not available");
    expectMessage("btn_Start", processed);
    expectMessage("btn_Start", processed);
    cvgui(workspace);
    ASSERT_THAT(lines(), SizeIs(5));
    EXPECT_EQ(lines()[2],
              "3/5 | Inductive iris.txt-Evolving Classificaiton Function:Classification -Processed- ");

    window.press("btn_Visualise");
    const Driver report = test::windowsTitled("Brevak Plus Cross Validation Report").at(0);
    EXPECT_THAT(report.items("listbox_rules"), IsSupersetOf({"M of N  : 5", "94.00 +/- 4.35 %"}));
    EXPECT_EQ(report.text("btn_saverules"), "Save");
    report.screenshot("cvreport");

    create(methods().back(), "Random", "N^3/8");
    window.screenshot("cvgui");
    window.press("mDoc");
    EXPECT_THAT(pages.opened, ElementsAre("crossvalidation.htm"));
}

TEST_F(CrossValidationWindow, CancellingAnyStepAddsNothing) {
    expectMessage("btn_CreateSession", "Please select the correct dataset first");
    useExample("iris.txt");
    const std::vector<std::vector<std::string>> steps{
        {"Classification"}, {svm.label}, {}, {"Holdout"}, {"0.3"}, {"Transductive"}, {"User Specifies"}};
    for (auto step = steps.begin(); step != steps.end(); ++step) {
        choose({steps.begin(), step});
        user.cancel();
        window.press("btn_CreateSession");
        EXPECT_THAT(lines(), IsEmpty());
    }

    choose(steps);
    user.answerText("20");
    choose({{"Signal Noise Ratio"}});
    user.answerText("2");
    window.press("btn_CreateSession");
    EXPECT_EQ(user.questions().back(),
              "Step 4.4: Number of Features | How many features would you like to select? (1-4)");
    EXPECT_THAT(lines(), SizeIs(2));

    useExample("mackey_glass.txt");
    create(svm, "Random", "N of the smallest class");
    EXPECT_THAT(user.messages(), SizeIs(1));
    EXPECT_THAT(lines(), SizeIs(2));
}

TEST_F(CrossValidationWindow, MarksOnlyTheSessionsThatFinished) {
    useExample("iris.txt");
    create(svm, "Sequential");  // the second session trains on the classes 1 and 3
    window.press("btn_Start");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("Error 4:"), HasSubstr("2 of the 3")));
    EXPECT_THAT(lines(), ElementsAre(EndsWith(mark), Not(EndsWith(mark)), EndsWith(mark)));
    window.chooseLines("listbox_sessions", {1});
    expectMessage("btn_SaveNetwork", "The network is not created.");

    window.press("btn_ClearSessions");
    create(svm, "Interleave");
    useExample("mackey_glass.txt");
    create(svm, "Interleave");
    window.chooseLines("listbox_sessions", {0, 3, 4});
    window.press("btn_Start");
    EXPECT_THAT(user.messages(), ElementsAre(Not(HasSubstr("processed"))));
    EXPECT_THAT(lines(), Contains(EndsWith(mark)).Times(1));
}

// Each sample's neighbours in the first fold are of its own class, so no local model is trained.
TEST_F(CrossValidationWindow, SavingASessionThatRanWithoutAModelSaysSo) {
    useExample("iris.txt");
    const Method& ecmc = findMethod(Task::Classification, "Evolving Clustering Method for Classification");
    choose({{"Classification"}, {ecmc.label}});
    user.answer("Okay");
    choose(
        {{"Leave-One-Out", "Sequential"}, {"Transductive"}, {"Square Root of N"}, {"No Feature Selection"}});
    window.press("btn_CreateSession");
    window.chooseLines("listbox_sessions", {0});
    expectMessage("btn_SaveNetwork", "The network is not created.");
    expectMessage("btn_Start", processed);
    {
        const test::MessagePictures picture("cvgui_no_model_kept");
        expectMessage("btn_SaveNetwork",
                      "This session has run, but keeps no model: the 12 training samples nearest to its test "
                      "sample are all of one class, which answers it without a model.");
    }
}

TEST_F(CrossValidationWindow, ShowsOneSessionAtATime) {
    expectMessage("btn_Start", "None of the sessions are selected.");
    expectMessage("btn_ViewParameter", "Session parameter was not set");
    useExample("iris.txt");
    create(methods().front(), "Sequential");
    create(findMethod(Task::Prediction, "Evolving Fuzzy Neural Networks"), "Sequential");
    expectMessage("btn_ViewParameter", "Please view the parameter of one session at a time");
    expectMessage("btn_ViewTrainingData", "Please selected only one session");
    expectMessage("btn_SaveNetwork", "Please select only one session at a time.");

    window.chooseLines("listbox_sessions", {0});
    expectMessage("btn_ViewParameter", "does not require network parameters");
    window.press("btn_ViewTestingData");
    EXPECT_THAT(test::windowsTitled("Brevak-Array Viewer, " + lines()[0] + "_TestData"), SizeIs(1));

    window.chooseLines("listbox_sessions", {3});
    user.answerWith([](QDialog& dialog) {
        EXPECT_EQ(Driver(dialog).text("v2"), "Basic");
        Driver(dialog).screenshot("paramfig_view");
        dialog.accept();
    });
    window.press("btn_ViewParameter");
    expectMessage("btn_Start", processed);
    expectMessage("btn_SaveNetwork", "cannot be saved");
}

TEST_F(CrossValidationWindow, ClosingEndsARun) {
    useExample("mackey_glass.txt");
    create(findMethod(Task::Prediction, "Multi-Layer Perceptron"), "Random", "Square Root of N");
    meanwhile([&] { window.close(); });
    window.press("btn_Start");
    EXPECT_FALSE(window.isOpen());
    EXPECT_THAT(user.messages(), IsEmpty());
}

/// Notes where the bar of a run of `window` stands once it shows, then closes it. Until it shows, each look
/// holds the run up, so that the run outlasts the delay of the bar however quick the machine.
void closeProgressWindowNotingItsBar(QWidget& window, int& value) {
    QTimer::singleShot(20, &window, [&window, &value] {
        auto* bar = window.findChild<QDialog*>("waitbar");
        if (!bar || !bar->isVisible()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return closeProgressWindowNotingItsBar(window, value);
        }
        value = bar->findChild<QProgressBar*>()->value();
        Driver(*bar).screenshot("cvgui_progress");
        bar->close();
    });
}

TEST_F(CrossValidationWindow, TheBarCountsASessionOnceItHasRun) {
    useManySamples();
    create(findMethod(Task::Classification, "Evolving Classificaiton Function"), "Interleave");
    for (const std::vector<std::size_t>& selected : {std::vector<std::size_t>{1}, {0, 1, 2}}) {
        window.chooseLines("listbox_sessions", selected);
        int value = -1;
        closeProgressWindowNotingItsBar(window.window(), value);
        window.press("btn_Start");
        EXPECT_EQ(value, 0) << selected.size() << " sessions";
        EXPECT_THAT(lines(), Contains(EndsWith(mark)).Times(0));
    }
}

TEST_F(CrossValidationWindow, SavingTrainsAgainAndCanBeStoppedOrFail) {
    useExample("iris.txt");
    choose({{"Classification"}, {"Evolving Classificaiton Function"}});
    user.answer("Okay");
    choose({{"Leave-One-Out", "Sequential"}, {"Inductive"}, {"No Feature Selection"}});
    window.press("btn_CreateSession");
    expectMessage("btn_Start", processed);
    window.chooseLines("listbox_sessions", {149});
    user.answerFile(folder / "model.mat");
    window.press("btn_SaveNetwork");
    EXPECT_TRUE(std::filesystem::exists(folder / "model.mat"));
    window.screenshot("cvgui_leave_one_out_saved");
    for (const auto& [file, reason, shown] : saveToUnwritableFiles(window, "btn_SaveNetwork", "model.mat")) {
        EXPECT_THAT(shown, ElementsAre(testing::AllOf(
                               StartsWith("Saving the network file has failed.\n\n" + file.string()),
                               HasSubstr(reason))))
            << file;
    }
    user.answerFile(folder / "absent/model.mat");
    {
        const test::MessagePictures picture("cvgui_save_failure");
        window.press("btn_SaveNetwork");
    }
    user.messages();

    // Enough samples that training the model again for the save shows the progress window.
    window.press("btn_ClearSessions");
    useManySamples();
    create(findMethod(Task::Classification, "Evolving Classificaiton Function"), "Interleave");
    window.chooseLines("listbox_sessions", {0});
    expectMessage("btn_Start", processed);

    user.answerFile(folder / "stopped.mat");
    closeProgressWindowOf(window.window());
    window.press("btn_SaveNetwork");
    EXPECT_THAT(user.messages(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder / "stopped.mat"));
    EXPECT_THAT(lines(), ElementsAre(EndsWith(mark), Not(EndsWith(mark)), Not(EndsWith(mark))));

    user.answerFile(folder / "closed.mat");
    meanwhile([&] { window.close(); });
    window.press("btn_SaveNetwork");
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(std::filesystem::exists(folder / "closed.mat"));
}

/// Closes the progress window of `window` once it shows, after noting its texts.
void closeProgressWindowNoting(QWidget& window, QStringList& texts) {
    QTimer::singleShot(20, &window, [&window, &texts] {
        auto* bar = window.findChild<QDialog*>("waitbar");
        if (!bar || !bar->isVisible()) return closeProgressWindowNoting(window, texts);
        for (const QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
        bar->close();
    });
}

TEST_F(CrossValidationWindow, SavingADenfisSessionShowsItsTrainingAndCanBeStopped) {
    // Its sessions train with no progress window of their own, under that of all the sessions.
    Random draws(3);
    add("random", draws.uniformMatrix(600, 121));
    window.choose("availabledatasets", "random");
    create(findMethod(Task::Prediction, "Dynamic Evolving Neuro-Fuzzy Inference System"), "Interleave");
    window.chooseLines("listbox_sessions", {0});
    expectMessage("btn_Start", processed);

    user.answerFile(folder / "stopped.mat");
    QStringList shown;
    closeProgressWindowNoting(window.window(), shown);
    window.press("btn_SaveNetwork");
    EXPECT_THAT(shown, Contains(QString("DENFIS model is being created. Please wait...")));
    EXPECT_THAT(user.messages(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder / "stopped.mat"));

    user.answerFile(folder / "saved.mat");
    window.press("btn_SaveNetwork");
    EXPECT_TRUE(std::filesystem::exists(folder / "saved.mat"));
}

Window& ownWindow(const Method& method, Workspace& workspace) {
    if (method.variable != "res") {
        const std::map<std::string, Window& (*)(Workspace&)> windows{
            {"mlrregnet", learners::mlrreg}, {"mlrclassnet", learners::mlrclass},
            {"logregnet", learners::logreg}, {"svmnet", learners::svmclassgui},
            {"mlpregnet", networks::mlpreg}, {"mlpclassnet", networks::mlpclass},
            {"rbfregnet", networks::rbfreg}, {"rbfclassnet", networks::rbfclass}};
        return windows.at(method.variable)(workspace);
    }
    if (method.task == Task::Prediction) return ecos::denfisguiexe(workspace);
    return ecos::classcombo(workspace,
                            method.needsTwoClasses ? ecos::ClassifierType::Ecmc : ecos::ClassifierType::Ecf);
}

TEST_F(CrossValidationWindow, SavedModelsLoadInTheirOwnWindows) {
    useExample("iris.txt");
    for (const Method& method : methods()) {
        if (method.variable.empty()) continue;
        for (const char* rule : {"", "Square Root of N"}) {
            SCOPED_TRACE(method.label + " " + method.variable + " " + rule);
            window.press("btn_ClearSessions");
            create(method, "Interleave", rule);
            window.chooseLines("listbox_sessions", {0});
            expectMessage("btn_Start", processed);
            user.answerFile(folder / "model");
            window.press("btn_SaveNetwork");

            const Driver own(ownWindow(method, workspace));
            user.answerFile(folder / "model.mat");
            own.press(method.variable == "res" ? "LoadN" : "loadnetwork");
            EXPECT_THAT(user.messages(), IsEmpty());
            EXPECT_TRUE(std::filesystem::remove(folder / "model.mat"));
        }
    }
}

}  // namespace
}  // namespace brevak::crossval
