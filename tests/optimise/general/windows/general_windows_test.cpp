#include "optimise/general/windows/general_windows.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>

#include "optimise/general/problem.h"
#include "platform/files/mat_file.h"
#include "support/windows/window_test.h"

namespace brevak::optimise {
namespace {

using test::Driver;
using testing::ElementsAre;
using testing::HasSubstr;

struct Tags {
    std::string name;
    Window& (*open)(Workspace&);
    std::string expression, count, type, lower, upper, bits, apply, load;
    std::string generations, pause, resume, close, best, generationsLeft, page;
};

const Tags strategyTags{"genes",       genes,         "edit40",      "edit38", "popupmenu3",   "edit36",
                        "edit37",      "edit39",      "pushbutton8", "LoadN",  "edit2",        "pushbutton5",
                        "pushbutton6", "pushbutton7", "text28",      "text30", "GenEsHelp.htm"};
const Tags geneticTags{"genga",       genga,         "edit29",      "edit30",   "popupmenu5",   "edit31",
                       "edit32",      "edit33",      "pushbutton9", "FuncLoad", "edit1",        "pushbutton4",
                       "pushbutton5", "pushbutton3", "text23",      "text28",   "GenGaHelp.htm"};

void define(const Driver& window, const Tags& tags, int line, const std::string& type,
            const std::string& lower, const std::string& upper, const std::string& bits) {
    window.choose("listbox1", line);
    window.choose(tags.type, type);
    window.type(tags.lower, lower);
    window.type(tags.upper, upper);
    window.type(tags.bits, bits);
    window.press(tags.apply);
}

class GeneralWindow : public test::WindowTest, public testing::WithParamInterface<Tags> {
protected:
    void enterParabola() const {
        window.type(tags.expression, "10-(X1-3)^2");
        define(window, tags, 0, "Integer", "0", "7", "3");
    }

    /// Starts an endless search, pauses it, and calls `whilePaused` while it is held.
    void pauseThen(const std::function<void()>& whilePaused) {
        enterParabola();
        window.type(tags.generations, "1000000000");
        meanwhile([&] {
            window.press(tags.pause);
            QTimer::singleShot(20, whilePaused);
        });
        window.press("pushbutton1");
    }

    const Tags& tags = GetParam();
    Driver window{tags.open(workspace)};
};

TEST_P(GeneralWindow, FindsTheTopOfAParabola) {
    enterParabola();
    tags.open(workspace);
    window.press("pushbutton1");
    EXPECT_EQ(window.text(tags.best), "10");
    EXPECT_THAT(window.items("LSTpopbest"), ElementsAre("3"));
    EXPECT_GE(window.items("LSTpopdisplay").size(), 10U);
    EXPECT_EQ(window.text(tags.generationsLeft), "0");
    EXPECT_EQ(window.plot("axes1").get<Line>().y.n_elem, 30U);

    window.type(tags.expression, "10-(X1-3)^2-abs(X2-pi)");
    define(window, tags, 1, "Real", "-50", "50", "12");
    window.press("CHKvispop");
    window.press("pushbutton1");
    EXPECT_THAT(window.items("LSTpopdisplay"), ElementsAre(" "));
    window.press("CHKvispop");
    window.press("pushbutton1");
    window.screenshot(tags.name);
    window.get<QTabWidget>("pages").setCurrentIndex(1);
    window.screenshot(tags.name + "_notes");
    window.press("About1");
    EXPECT_THAT(pages.opened, ElementsAre(tags.page));
}

TEST_P(GeneralWindow, ChartsTheFiniteScoresUnderOneLabel) {
    EXPECT_EQ(window.plot("axes1").y.label, "Score");
    window.type(tags.expression, "-1/(X1-3)");  // -Inf at 3
    define(window, tags, 0, "Integer", "0", "7", "3");
    window.press("pushbutton1");
    const Plot& chart = window.plot("axes1");
    EXPECT_EQ(chart.y.label, "Score");
    const arma::vec average = chart.get<Line>(1).y;
    ASSERT_EQ(average.n_elem, 30U);
    EXPECT_TRUE(average.is_finite()) << average.t();
}

TEST_P(GeneralWindow, SaysWhyItCannotSearch) {
    window.press("pushbutton1");
    enterParabola();
    window.type(tags.expression, "x1");
    window.press("pushbutton1");
    window.type(tags.generations, "many");
    window.press("pushbutton1");
    EXPECT_THAT(user.messages(),
                ElementsAre("No equation defined", HasSubstr("Please check it and try again\n\nUnknown name"),
                            HasSubstr("\"Generations\" must be")));
}

TEST_P(GeneralWindow, CarriesVariablesOverToANewCount) {
    window.type(tags.expression, "X1+X2+X3");
    define(window, tags, 1, "Binary", "-1.5", "2.5", "12");
    window.type(tags.count, "0");
    EXPECT_EQ(user.messages().size(), 1U);
    window.type(tags.count, "2");
    EXPECT_THAT(window.items("listbox1"),
                ElementsAre("Var 1:", "Var 2:type:binary, range:-2 to 3, bits: 12"));
    window.choose("listbox1", 1);
    EXPECT_EQ(window.text(tags.lower), "-1.5");
    EXPECT_EQ(window.text("popupmenu4"), "Var 2");

    window.type(tags.expression, "");
    window.type(tags.expression, "X2");
    EXPECT_THAT(window.items("listbox1"), ElementsAre("Var 1:", "Var 2:"));
}

// A variable set to what a new one holds, an Integer from 0 to 0 of 0 bits, is still set once loaded again.
TEST_P(GeneralWindow, AProblemFileLoadsAsItWasSaved) {
    window.type(tags.expression, "X1+X2+X3");
    define(window, tags, 0, "Real", "0.25", "2.5", "6");
    define(window, tags, 1, "Integer", "0", "0", "0");
    const std::vector<std::string> saved = window.items("listbox1");
    ASSERT_THAT(saved[1], testing::StartsWith("Var 2:type:int, range:0 to 0, bits: "));
    ASSERT_EQ(saved[2], "Var 3:");
    user.answerFile(folder / "problem.mat");
    window.press("pushbutton10");

    window.type(tags.expression, "X1");
    user.answerFile(folder / "problem.mat");
    window.press(tags.load);
    EXPECT_EQ(window.items("listbox1"), saved);
    window.screenshot(tags.name + "_loaded_problem");
}

TEST_P(GeneralWindow, HoldsASearchUntilContinue) {
    std::string held, later, resumed;
    const auto finish = [&] {
        resumed = window.text(tags.generationsLeft);
        window.press(tags.close);
    };
    const auto resume = [&] {
        later = window.text(tags.generationsLeft);
        window.press("pushbutton1");
        window.press(tags.resume);
        QTimer::singleShot(200, finish);
    };
    pauseThen([&] {
        held = window.text(tags.generationsLeft);
        QTimer::singleShot(150, resume);
    });
    EXPECT_EQ(held, later);
    EXPECT_LT(std::stol(resumed), std::stol(held));
    EXPECT_FALSE(window.isOpen());
}

TEST_P(GeneralWindow, HoldsItsFileCommandsDuringASearchAndSaysWhy) {
    const std::string save = "pushbutton10";
    std::string tip;
    bool heldSave = false;
    bool heldLoad = false;
    pauseThen([&] {
        heldSave = !window.enabled(save);
        heldLoad = !window.get<QAction>(tags.load).isEnabled();
        tip = window.get<QWidget>(save).toolTip().toStdString();
        window.press(tags.close);
    });
    EXPECT_TRUE(heldSave);
    EXPECT_TRUE(heldLoad);
    EXPECT_EQ(tip, "Not available while a search runs or is paused.");
}

TEST_P(GeneralWindow, EndsAPausedSearchWhenTheProgramQuits) {
    pauseThen(Workspace::dismissAllWindows);
    EXPECT_FALSE(window.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Both, GeneralWindow, testing::Values(strategyTags, geneticTags),
                         [](const auto& info) { return info.param.name; });

using GeneralWindows = test::WindowTest;

TEST_F(GeneralWindows, ShareProblemFiles) {
    const Driver genetic(genga(workspace)), strategy(genes(workspace));
    genetic.type("edit29", "X1+sum(X2)+X3");
    define(genetic, geneticTags, 0, "Real", "0.25", "2.5", "6");
    define(genetic, geneticTags, 1, "Binary", "0", "1", "12");
    user.answerFile(folder / "problem");
    testing::internal::CaptureStdout();
    genetic.press("FuncSave");
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::AllOf(testing::StartsWith("FileName = problem\n"),
                               testing::HasSubstr("range: [0.25 2.5; 0 1; 0 0]")));

    user.answerFile(folder / "problem");
    strategy.press("LoadN");
    EXPECT_EQ(strategy.items("listbox1"), genetic.items("listbox1"));
    EXPECT_EQ(strategy.text("edit40"), "X1+sum(X2)+X3");
    EXPECT_EQ(strategy.text("edit36"), "0.25");
    define(strategy, strategyTags, 2, "Integer", "1", "2", "8");
    strategy.press("pushbutton1");
    EXPECT_EQ(strategy.text("text32"), "14");

    user.answerFile(folder / "problem");
    strategy.press("pushbutton9");
    const auto lines =
        ElementsAre("Var 1:type:real, range:0 to 3, bits: 1", "Var 2:type:binary, range:0 to 1, bits: 12",
                    "Var 3:type:int, range:0 to 0, bits: 1");
    EXPECT_THAT(strategy.items("listbox1"), lines);

    user.answerFile(folder.write("other.mat", "text"));
    strategy.press("LoadN");
    EXPECT_EQ(user.messages().size(), 1U);
    EXPECT_THAT(strategy.items("listbox1"), lines);
}

TEST_F(GeneralWindows, ALongExpressionIsKeptWholeOrRefused) {
    const Driver window(genga(workspace));
    std::string expression = "X1";
    while (expression.size() < 60'000) expression += "+X1";
    const Problem problem{expression, {ProblemVariable{VarType::Real, {0, 1}, 1, true}}};
    writeMatFile(folder / "long.mat", {{"save_handles", problemRecord(problem)}});
    user.answerFile(folder / "long.mat");
    window.press("FuncLoad");
    EXPECT_EQ(window.text("edit29"), expression);
    window.screenshot("genga_long_expression");

    user.answerFile(folder / "saved.mat");
    window.press("FuncSave");
    EXPECT_EQ(problemFrom(readMatFile(folder / "saved.mat").at(0).value).FitFunc, expression);

    const Problem tooLong{std::string(longestExpression + 1, '1'), problem.variables};
    writeMatFile(folder / "long.mat", {{"save_handles", problemRecord(tooLong)}});
    user.answerFile(folder / "long.mat");
    window.press("FuncLoad");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("longer than")));
    EXPECT_EQ(window.text("edit29"), expression);
}

TEST_F(GeneralWindows, GeneticSettingsFollowOneAnother) {
    const Driver window(genga(workspace));
    window.choose("popupmenu3", 2);
    EXPECT_EQ(window.text("edit28"), "0.01");
    window.press("radiobutton6");
    EXPECT_TRUE(window.checked("radiobutton16"));
    EXPECT_FALSE(window.checked("radiobutton5"));

    window.press("radiobutton16");
    window.type("edit29", "-X1");
    define(window, geneticTags, 0, "Integer", "1", "8", "3");
    window.press("pushbutton1");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("roulette wheel")));
}

}  // namespace
}  // namespace brevak::optimise
