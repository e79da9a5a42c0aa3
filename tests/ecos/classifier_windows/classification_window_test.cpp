#include "ecos/classifier_windows/classification_window.h"

#include "ecos/classifiers/ecf.h"
#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "support/misfits.h"
#include "support/windows/window_test.h"

namespace brevak::ecos {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

class Classification : public test::WindowTest {
protected:
    void start(const std::string& mode, const arma::mat& data) {
        add("data", data);
        window.choose("availabledatasets", static_cast<int>(workspace.brevakdata.size()) - 1);
        window.choose("popupmenu3", mode);
        window.press("BTNstart");
    }

    void useFile(const std::string& command, const std::string& name) {
        user.answerFile(folder / name);
        window.press(command);
    }

    const arma::mat iris = test::example("iris.txt");
    const arma::mat wine = test::example("wine.txt");
    test::Driver window{classcombo(workspace, ClassifierType::Ecf)};
};

TEST_F(Classification, RunsEveryModeAndDrawsEveryView) {
    start("Train", iris);
    EXPECT_EQ(window.text("text18"), "150  (100%)");
    EXPECT_EQ(window.text("text16"), "19");
    for (int view = 0; view < 6; ++view) {
        window.choose("popupmenu4", view);
        EXPECT_FALSE(window.plot("axes1").empty());
        EXPECT_EQ(window.visible("CHKviewdata"), view == 3);
        window.screenshot("ecf_view" + std::to_string(view + 1));
    }

    start("Leave-one-out", iris);
    EXPECT_EQ(window.text("text18"), "140  (93%)");
    EXPECT_EQ(window.items("popupmenu1").size(), 10U);
    EXPECT_NE(window.text("text22"), window.text("text24"));

    start("Recall", iris.head_cols(4));
    EXPECT_FALSE(window.enabled("popupmenu4"));
    useFile("SaveOutput", "classes");
    EXPECT_THAT(folder.read("classes.txt"), StartsWith("1.000000e+00 \n"));

    start("Incremental learning", iris);
    EXPECT_EQ(window.text("text30"), "Incremental Learning Completed");
    EXPECT_EQ(window.text("text12"), "149");
}

TEST_F(Classification, CountsByClassWhenLabelsDoNotStartAtOne) {
    arma::mat shifted = wine;
    shifted.tail_cols(1) += 4;
    start("Train", shifted);
    EXPECT_THAT(window.items("popupmenu1"), ElementsAre("5", "22", "44"));
    start("Test", shifted.rows(20, 99));  // lacks the top class
    window.choose("popupmenu4", "Accuracy per class");
    EXPECT_TRUE(
        test::near(window.plot("axes1").get<Bars>().heights, arma::vec{3700.0 / 39, 100, arma::datum::nan}));
}

TEST_F(Classification, RefusalsAndFailuresKeepTheModel) {
    start("Test", iris);
    start("Incremental learning", iris);
    start("Train", iris / 2);
    EXPECT_THAT(user.messages(),
                ElementsAre("No Network to Test", StartsWith("Incremental learning requires"),
                            StartsWith("Data is not classification data")));
    start("Train", iris);
    start("Test", wine);
    start("Incremental learning", iris.tail_cols(3));
    start("Train", iris * 2);
    EXPECT_THAT(user.messages(),
                ElementsAre("Too Many Variables", "Too Few Variables", HasSubstr("does not have")));
    start("Test", iris);
    EXPECT_EQ(window.text("text18"), "150  (100%)");
}

TEST_F(Classification, AStoppedIncrementalRunLeavesTheKeptModelOnShow) {
    start("Train", iris);
    const std::vector<std::string> readouts{window.text("text16"), window.text("text18")};
    add("long", arma::repmat(iris, 400, 1));
    window.choose("availabledatasets", "long");
    const arma::vec targets = window.plot("axes1").get<Line>().y;

    window.choose("popupmenu3", "Incremental learning");
    closeProgressWindowOf(window.window());
    window.press("BTNstart");
    EXPECT_EQ(window.text("text30"), "Run stopped");
    EXPECT_EQ(std::vector({window.text("text16"), window.text("text18")}), readouts);
    EXPECT_TRUE(test::near(window.plot("axes1").get<Line>().y, targets));
}

TEST_F(Classification, ARunRefusedForTooFewSamplesOrClassesLeavesTheStatus) {
    start("Train", iris);
    struct Refusal {
        std::string mode;
        arma::mat data;
        std::string message;
    };
    const Refusal refusals[] = {
        {"Leave-one-out", iris.head_rows(1), "Leave-one-out needs at least two samples."},
        {"Incremental learning", iris.head_rows(1), "Incremental learning needs at least two samples."}};
    for (const auto& [mode, data, message] : refusals) {
        start(mode, data);
        EXPECT_THAT(user.messages(), ElementsAre(message));
        EXPECT_EQ(window.text("text30"), "Network Trained") << mode;
    }
    window.screenshot("classification_refused");
    classcombo(workspace, ClassifierType::Ecmc);
    start("Train", iris.head_rows(50));
    EXPECT_THAT(user.messages(), ElementsAre("ECMC needs samples of at least two classes."));
    EXPECT_EQ(window.text("text30"), "No Network Trained");
}

TEST_F(Classification, SavesLoadsAndExportsTheModelWithItsRules) {
    start("Train", wine);
    window.press("BTNrules");
    const test::Driver rules = test::windowsTitled("Brevak - Rules").at(0);
    rules.screenshot("rules");
    user.answerFile(folder / "rules");
    rules.press("btn_saverules");
    EXPECT_THAT(folder.read("rules.txt"), StartsWith("Rule 1:\nif \n        X1 is ("));
    useFile("Save", "wine");
    useFile("ExportNetwork", "wine");
    EXPECT_THAT(user.messages(), ElementsAre("Text saved.", HasSubstr("done successfully")));
    EXPECT_EQ(readMatFile(folder / "wine.mat")[0].value.get<Record>().names.back(), "AllRules");

    window.press("New");
    window.press("Save");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("not created")));
    useFile("LoadN", "wine.mat");
    EXPECT_EQ(window.text("text18"), "175  (98%)");

    writeMatFile(folder / "bare.mat", {{"res", toValue(ecf41(iris, {.mf = 1}))}});
    useFile("LoadN", "bare.mat");
    EXPECT_EQ(window.text("edit4"), "1");
    start("Incremental learning", iris);  // goes on from the loaded model, not from the wine
    EXPECT_EQ(window.text("text30"), "Incremental Learning Completed");
}

// A new model limits the typed fields; one that goes on takes them as they are typed.
TEST_F(Classification, OnlyANewModelLimitsTheTypedFields) {
    window.type("edit2", "1e300");
    window.type("edit3", "0");
    window.type("edit5", "0");
    const auto saved = [&](const std::string& name) {
        useFile("Save", name);
        const EcfNetwork network = fromValue<EcfNetwork>(readMatFile(folder / (name + ".mat"))[0].value);
        return std::vector{network.MaxField, network.MinField, network.MofN};
    };
    start("Train", wine);
    EXPECT_THAT(saved("new"), ElementsAre(1, 0, 1));
    start("Train", wine);
    EXPECT_THAT(saved("further"), ElementsAre(1e300, 0, 0));
    start("Incremental learning", wine);
    EXPECT_THAT(saved("incremental"), ElementsAre(1e300, 0, 0));
}

TEST_F(Classification, RefusesModelFilesThatDoNotFitAndKeepsTheModel) {
    // Records of past runs that the window keeps for the file but never reads back, and whose lengths
    // depend on that history.
    const std::vector<std::string> history = {"model.EX a row short",       "model.OriTeach as 5",
                                              "model.OriTeach a row short", "model.results.nodes as 5",
                                              "model.results.percent as 5", "model.classdata as 5",
                                              "model.classdata transposed", "model.classdata a row short"};
    for (const ClassifierType type : {ClassifierType::Ecf, ClassifierType::Ecmc}) {
        EXPECT_EQ(&classcombo(workspace, type), &window.window());
        start("Train", iris);
        const std::string trained = window.text("text18");
        const std::string file = window.title() + ".mat";
        useFile("Save", file);
        const Value model = readMatFile(folder / file).at(0).value;
        for (const auto& [name, misfit] : test::misfitsOf(model)) {
            if (std::ranges::count(history, name) != 0) continue;
            writeMatFile(folder / "other.mat", {{"res", misfit}});
            useFile("LoadN", "other.mat");
            EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("does not fit")))
                << window.title() << ": " << name;
        }
        start("Test", iris);
        EXPECT_EQ(window.text("text18"), trained);
    }
}

TEST_F(Classification, EachTypeHasItsOwnControlsHelpAndModelFiles) {
    start("Train", wine);
    useFile("Save", "ecf");
    EXPECT_EQ(&classcombo(workspace, ClassifierType::Ecmc), &window.window());
    EXPECT_EQ(window.title(), "Brevak - ECMC");
    EXPECT_FALSE(window.visible("edit4") || window.enabled("BTNrules"));
    useFile("LoadN", "ecf.mat");
    EXPECT_THAT(
        user.messages(),
        ElementsAre(
            "ecf.mat does not fit this window: it holds an ECF model, and this window takes ECMC models."));

    start("Train", wine);
    useFile("Save", "ecmc");
    start("Test", wine);
    EXPECT_THAT(window.items("popupmenu1"), ElementsAre("62", "71", "82", "84", "101"));
    EXPECT_EQ(window.text("text16"), "26");
    window.choose("popupmenu4", "Samples and centres");
    window.press("CHKcentresview");
    window.screenshot("ecmc");
    window.press("Documentation");
    EXPECT_THAT(pages.opened, ElementsAre("EcmcHelp.htm"));

    classcombo(workspace, ClassifierType::Ecf);
    EXPECT_TRUE(window.visible("edit4"));
    EXPECT_EQ(window.text("edit2"), "0.6");
    useFile("LoadN", "ecmc.mat");
    EXPECT_THAT(
        user.messages(),
        ElementsAre(
            "ecmc.mat does not fit this window: it holds an ECMC model, and this window takes ECF models."));
}

TEST_F(Classification, AFileThatCannotBeWrittenIsReportedWithTheReason) {
    start("Train", wine);
    window.press("BTNrules");
    const test::Driver rules = test::windowsTitled("Brevak - Rules").at(0);
    // A missing folder, a system folder and a full disk, for each command that writes a file.
    struct Writer {
        const test::Driver& window;
        std::string command;
        std::string text;
    };
    for (const auto& [owner, command, text] :
         {Writer{window, "SaveOutput", "Save output data failed. File may be in use or incorrect filename"},
          {window, "ExportNetwork", "Saving Network XML file has failed"},
          {rules, "btn_saverules",
           "Failed to save text. The filename may be incorrect or the file may be opened by another "
           "programme."},
          {window, "Save", "Saving the network file has failed."}}) {
        for (const auto& [file, reason, shown] : saveToUnwritableFiles(owner, command, "file.txt")) {
            ASSERT_EQ(shown.size(), 1U) << command << " " << file;
            EXPECT_THAT(shown[0], StartsWith(text + "\n\n" + file.string())) << command;
            EXPECT_THAT(shown[0], HasSubstr(reason)) << command;
        }
    }
}

}  // namespace
}  // namespace brevak::ecos
