#include "ecos/predictor_windows/predictor_windows.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "ecos/denfis/denfis.h"
#include "ecos/predictor_windows/predictor_window.h"
#include "platform/files/mat_file.h"
#include "platform/numeric/measures.h"
#include "platform/text/numbers.h"
#include "support/misfits.h"
#include "support/windows/window_test.h"

namespace brevak::ecos {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct Predictor {
    std::string name;
    Window& (*open)(Workspace&);
    std::string sampleList;
    std::string rules, trainingRmse, testRmse;       ///< on the whole series
    std::vector<std::string> otherSoundModels = {};  ///< see misfitsOf
};

class Predictors : public test::WindowTest, public testing::WithParamInterface<Predictor> {
protected:
    void start(const std::string& mode, const arma::mat& data) {
        add("data", data);
        window.choose("availabledatasets", static_cast<int>(workspace.brevakdata.size()) - 1);
        window.choose("menu_mode", mode);
        window.press("btn_start");
    }

    void useFile(const std::string& command, const std::string& name) {
        user.answerFile(folder / name);
        window.press(command);
    }

    const arma::mat series = test::example("mackey_glass.txt");
    test::Driver window{GetParam().open(workspace)};
};

TEST_P(Predictors, TrainTestAndRecall) {
    start("Train", series);
    EXPECT_EQ(window.text("text16"), GetParam().rules);
    EXPECT_EQ(window.text("text18"), GetParam().trainingRmse);
    window.screenshot(GetParam().name);
    start("Test", series);
    EXPECT_EQ(window.text("text18"), GetParam().testRmse);
    window.choose(GetParam().sampleList, "7");
    EXPECT_EQ(window.text("text24"), num2str(series(6, 4)));
    const arma::vec outputs = window.plot("axes1").get<Line>(1).y;
    window.choose("popupmenu4", "Samples and centres");
    window.screenshot(GetParam().name + "_centres");

    start("Recall", series.head_cols(4));
    EXPECT_TRUE(test::near(window.plot("axes1").get<Line>().y, outputs));
    window.press("Documentation");
    EXPECT_EQ(pages.opened.size(), 1U);
}

TEST_P(Predictors, ARunRefusedForTooFewSamplesLeavesTheStatus) {
    const std::string status = window.text("text30");
    for (const auto& [mode, rows] : {std::pair{"Incremental learning", 5}, {"Leave-one-out", 1}}) {
        start(mode, series.head_rows(rows));
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("needs at least"))) << mode;
        EXPECT_EQ(window.text("text30"), status) << mode;
    }
}

TEST_P(Predictors, LeaveOneOutScoresAllRows) {
    start("Leave-one-out", series.head_rows(40));
    window.choose("popupmenu4", "Error");
    EXPECT_NEAR(str2double(window.text("text18")), rmse(window.plot("axes1").get<Line>().y), 1e-4);
    EXPECT_FALSE(window.enabled("btn_rules"));
}

TEST_P(Predictors, LearnIncrementallyFromNothingOrFromALoadedModel) {
    start("Incremental learning", series.head_rows(30));
    EXPECT_EQ(window.items(GetParam().sampleList).front(), "11");
    EXPECT_EQ(window.text("text12"), "20");
    window.press("btn_rules");
    EXPECT_EQ(test::windowsTitled("Brevak - Rules").at(0).items("listbox_rules").at(0), "Rule 1:");
    const std::string rules = window.text("text16");
    useFile("Save", "model");

    window.press("btn_reset");
    start("Test", series);
    useFile("LoadN", "model.mat");
    EXPECT_EQ(window.text("text16"), rules);
    start("Incremental learning", series.tail_cols(3));
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("No Model."), HasSubstr("requires more variables")));
    start("Incremental learning", series.rows(30, 229));
    EXPECT_EQ(window.text("text12"), "199");
    EXPECT_GT(std::stoi(window.text("text16")), std::stoi(rules));
    EXPECT_LT(str2double(window.text("text36")), 1);  // better than the mean would be
}

TEST_P(Predictors, AStoppedIncrementalRunLeavesTheKeptModelOnShow) {
    start("Train", series.head_rows(300));
    const std::vector<std::string> readouts{window.text("text16"), window.text("text18"),
                                            window.text("text36")};
    add("long", arma::repmat(series, 100, 1));
    window.choose("availabledatasets", "long");
    const arma::vec targets = window.plot("axes1").get<Line>().y;

    window.choose("menu_mode", "Incremental learning");
    closeProgressWindowOf(window.window());
    window.press("btn_start");
    EXPECT_EQ(window.text("text30"), "Run stopped");
    window.screenshot(GetParam().name + "_incremental_stopped");
    EXPECT_EQ(std::vector({window.text("text16"), window.text("text18"), window.text("text36")}), readouts);
    EXPECT_TRUE(test::near(window.plot("axes1").get<Line>().y, targets));
}

TEST_P(Predictors, RefusesModelFilesThatDoNotFitAndKeepsTheModel) {
    start("Train", series);
    useFile("Save", "model");
    const Value model = readMatFile(folder / "model.mat").at(0).value;
    for (const auto& [name, misfit] : test::misfitsOf(model)) {
        if (std::ranges::count(GetParam().otherSoundModels, name) != 0) continue;
        writeMatFile(folder / "other.mat", {{"res", misfit}});
        useFile("LoadN", "other.mat");
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("does not fit"))) << name;
    }
    start("Test", series);
    EXPECT_EQ(window.text("text18"), GetParam().testRmse);
}

using EfunnWindow = test::WindowTest;

TEST_F(EfunnWindow, KeepsItsStructureAndRecallsASeriesWithoutAFirstTarget) {
    const arma::mat series = test::example("mackey_glass.txt");
    add("series", series.head_rows(300));
    add("inputs", series.rows(300, 349).eval().head_cols(4));
    const test::Driver window{efunnreg(workspace)};
    window.choose("availabledatasets", 0);
    window.press("chk_recurrent");
    window.press("btn_start");
    window.choose("menu_version", "Self-tuning");
    window.press("btn_start");
    EXPECT_EQ(window.text("menu_version"), "Basic");

    window.choose("availabledatasets", 1);
    window.choose("menu_mode", "Recall");
    window.press("btn_start");
    EXPECT_NEAR(window.plot("axes1").get<Line>().y[0], series(300, 4), 0.2);
}

using DenfisWindow = test::WindowTest;

// Load Model, reached by its menu's keys on the shown window, converts and checks a model of many rules
// apart from the window, which handles its events meanwhile; the model loaded then runs.
TEST_F(DenfisWindow, AModelLoadedByItsMenuKeysLeavesTheWindowAnsweringAndThenRuns) {
    const arma::mat series = test::example("mackey_glass.txt").head_rows(300);
    const arma::mat oneInput = series.cols(arma::uvec{0, series.n_cols - 1});
    Random random(1);
    Value model = toValue(KeptPredictor<DenfisModel>{denfis1(oneInput, {.dispmode = 0}, random)});
    // Rules as many as their count says, each of its centre, width, amplitude, forgetting and fits.
    constexpr arma::uword rules = 1U << 18U;
    Record& record = model.get<Record>();
    *record.find("rn") = toValue(rules);
    for (const char* perRule : {"Rm0", "Rm", "Ra", "Sigma", "OriSigma0", "OriSigma", "OriRm0", "OriRm"})
        *record.find(perRule) = arma::mat(rules, 1, arma::fill::zeros);
    *record.find("Forget") = arma::mat(1, rules, arma::fill::zeros);
    *record.find("P") = List{std::vector<Value>(rules, Value(arma::mat(2, 2, arma::fill::zeros))), 1, rules};
    *record.find("Fun") =
        List{std::vector<Value>(rules, Value(arma::mat(2, 1, arma::fill::zeros))), 1, rules};
    writeMatFile(folder / "rules.mat", {{"res", model}});

    add("series", oneInput);
    const test::Driver window{denfisguiexe(workspace)};
    QWidget& shown = window.window();
    ASSERT_TRUE(window.isOpen());
    int ticksWhileChecked = 0;
    QTimer ticks;
    ticks.callOnTimeout([&] { ticksWhileChecked += Window::callRunsOnWorker() ? 1 : 0; });
    ticks.start(5);
    user.answerFile(folder / "rules.mat");
    shown.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    QTest::keyClick(&shown, Qt::Key_F, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_M);
    test::settle();
    ticks.stop();
    EXPECT_GE(ticksWhileChecked, 1);
    EXPECT_EQ(window.text("text16"), std::to_string(rules));

    window.choose("availabledatasets", 0);
    window.choose("menu_mode", "Test");
    window.press("btn_start");
    EXPECT_THAT(user.messages(), testing::IsEmpty());
    EXPECT_EQ(window.plot("axes1").get<Line>(1).y.n_elem, series.n_rows);
}

INSTANTIATE_TEST_SUITE_P(
    Fuzzy, Predictors,
    testing::Values(Predictor{"denfis",
                              denfisguiexe,
                              "popupmenu1",
                              "27",
                              "0.0096",
                              "0.0096",
                              // the targets are a row or a column by the run; the rest is per pass
                              {"model.Teach transposed", "model.LearnRmse as 5"}},
                    Predictor{"efunn", efunnreg, "menu_sample", "196", "0.0455", "0.0306"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brevak::ecos
