#include "shell/editor/array_editor.h"

#include "support/windows/window_test.h"

namespace brevak {
namespace {

using test::Driver;
using test::near;
using testing::ElementsAre;
using testing::HasSubstr;

/// The value in row r and column c is 100 r + c, both from 1.
arma::mat numbered(arma::uword rows, arma::uword columns) {
    return 100 * arma::cumsum(arma::ones(rows, columns), 0) + arma::cumsum(arma::ones(rows, columns), 1);
}

class ArrayEditor : public test::WindowTest {
protected:
    static std::vector<Driver> editors() { return test::windowsTitled("Brevak-Array Viewer, data"); }

    Driver edit(const Dataset& dataset) {
        arrayeditor(owner, workspace, dataset);
        test::settle();
        return editors().at(0);
    }

    Driver addAndEdit(const arma::mat& matrix) {
        add("data", matrix);
        return edit(workspace.brevakdata.at(workspace.brevakdata.size() - 1));
    }

    const arma::mat& saved(const Driver& editor) {
        user.answer("Yes");
        editor.press("BTNsave");
        return lastDataset();
    }

    static bool isRed(const Driver& editor, const char* cell) {
        return editor.get<QWidget>(cell).grab().toImage().pixelColor(5, 5) == Qt::red;
    }

    Window& owner = workspace.create<Window>();
};

TEST_F(ArrayEditor, PagesByButtonsBoxesAndSliders) {
    const Driver editor = addAndEdit(numbered(25, 12));
    EXPECT_EQ(editor.text("10_20"), "2010");
    editor.press("Left");
    for (int press = 0; press < 3; ++press) editor.press("Right");
    EXPECT_EQ(editor.text("rlbox"), "3");
    EXPECT_EQ(editor.text("x10"), "12");

    for (const auto& [typed, first] :
         {std::pair{"9", "6"}, {"-3", "1"}, {"word", "6"}, {"2.6", "3"}, {"1e300", "6"}}) {
        editor.type("udbox", typed);
        EXPECT_EQ(editor.text("udbox"), first) << typed;
        EXPECT_EQ(editor.text("y20"), first) << typed;
        EXPECT_EQ(editor.text("1_1"), first + std::string("03")) << typed;
    }

    editor.get<QScrollBar>("arraysliderx").triggerAction(QScrollBar::SliderSingleStepAdd);
    editor.get<QScrollBar>("arrayslidery").triggerAction(QScrollBar::SliderToMaximum);
    editor.press("Up");
    EXPECT_EQ(editor.text("1_1"), "502");
    editor.press("x2");
    editor.screenshot("arrayeditor_large");
}

TEST_F(ArrayEditor, FitsItsMatrixButNeverClipsTheCommands) {
    const Driver small = addAndEdit(arma::vec{-1.234567e-8, 2});
    EXPECT_FALSE(small.window().findChild<QScrollBar*>());
    small.screenshot("arrayeditor_small");
    small.press("BTNcancel");
    EXPECT_FALSE(small.isOpen());
    edit({"data", test::example("iris.txt")}).screenshot("arrayeditor_iris");

    arrayeditor(owner, workspace, {"data", arma::mat(0, 3)});
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("is empty")));
}

TEST_F(ArrayEditor, OnlyAChangedTextOfOneNumberChangesACell) {
    const arma::mat data{{1.23456789, 2}, {3.14159265, 4}};
    const Driver editor = addAndEdit(data);
    editor.type("1_1", "1.23457");
    editor.type("1_2", "word");
    EXPECT_EQ(editor.text("1_2"), "3.1416");
    editor.type("1_2", "3.1416");
    editor.type("2_1", "1 2");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("one number")));
    editor.type("2_2", "-7.000000001");

    user.answer("No");
    editor.press("BTNsave");
    EXPECT_TRUE(near(lastDataset(), data, 0));
    EXPECT_TRUE(near(saved(editor), {{1.23456789, 2}, {3.14159265, -7.000000001}}, 0));
}

TEST_F(ArrayEditor, AnEditThatIsStillOpenGoesToItsOwnRowBeforeThePageMoves) {
    const Driver editor = addAndEdit(numbered(25, 1));
    auto& cell = editor.get<QLineEdit>("1_1");
    cell.setFocus();
    cell.selectAll();
    QTest::keyClicks(&cell, "7");
    editor.get<QScrollBar>("arrayslidery").triggerAction(QScrollBar::SliderSingleStepAdd);
    EXPECT_TRUE(near(saved(editor).head_rows(2), arma::vec{7, 201}));
}

TEST_F(ArrayEditor, AnEditWhoseCommitALongCallRefusedIsSaved) {
    const Driver editor = addAndEdit(numbered(2, 1));
    auto& cell = editor.get<QLineEdit>("1_1");
    editor.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor.window()));
    cell.setFocus();
    cell.selectAll();
    QTest::keyClicks(&cell, "7");
    // The click moves the focus to the cell below, but the call refuses the commit that this causes.
    owner.guard([&] {
        test::callOnWorkerDuring(owner,
                                 [&] { QTest::mouseClick(&editor.get<QLineEdit>("1_2"), Qt::LeftButton); });
    });
    user.answer("Yes");
    QTest::mouseClick(&editor.get<QPushButton>("BTNsave"), Qt::LeftButton);
    EXPECT_TRUE(near(lastDataset(), arma::vec{7, 201}));
}

TEST_F(ArrayEditor, OneHeaderIsSelectedAndDecidesTheCommands) {
    const Driver editor = addAndEdit(numbered(3, 3));
    const auto state = [&] {
        return std::array{editor.enabled("BTNdelete"), editor.enabled("BTNsortbyvar"), isRed(editor, "2_3"),
                          isRed(editor, "1_1")};
    };
    EXPECT_THAT(state(), ElementsAre(false, false, false, false));
    editor.press("x2");
    EXPECT_THAT(state(), ElementsAre(true, true, true, false));
    editor.press("y3");
    EXPECT_FALSE(editor.checked("x2"));
    EXPECT_THAT(state(), ElementsAre(true, false, false, true));
    editor.press("y3");
    EXPECT_THAT(state(), ElementsAre(false, false, false, false));
}

TEST_F(ArrayEditor, DeleteRemovesWhatTheHeaderShowsAndStartsAfresh) {
    const Driver first = addAndEdit(numbered(2, 14));
    first.press("x2");
    first.type("rlbox", "4");
    first.type("1_2", "7");
    first.press("BTNdelete");
    EXPECT_FALSE(first.isOpen());

    const Driver second = editors().at(0);
    EXPECT_EQ(second.text("5_1"), "106");
    second.press("y2");
    second.press("BTNdelete");
    EXPECT_EQ(lastDataset().n_elem, 28U);

    const Driver third = editors().at(0);
    EXPECT_TRUE(near(saved(third).head_cols(5), {201, 202, 203, 7, 206}));
    third.press("y1");
    third.press("BTNdelete");
    EXPECT_TRUE(editors().empty());
}

TEST_F(ArrayEditor, SortIsStableAndShuffleKeepsTheRows) {
    const arma::mat data{{1, 5}, {2, arma::datum::nan}, {3, 0}, {4, 5}, {5, 0}};
    const Driver editor = addAndEdit(data);
    editor.press("x2");
    editor.press("BTNsortbyvar");
    EXPECT_EQ(editor.text("1_1"), "3");
    const arma::mat sorted = saved(editor);
    EXPECT_TRUE(near(sorted.col(0), arma::vec{3, 5, 1, 4, 2}));

    editor.press("BTNshufflerows");
    EXPECT_FALSE(near(saved(editor), sorted));
    editor.press("x1");
    editor.press("BTNsortbyvar");
    EXPECT_TRUE(near(saved(editor), data));
}

TEST_F(ArrayEditor, SaveNeedsADatasetOfTheWindowsName) {
    const Driver editor = edit({"data", numbered(2, 2)});
    editor.press("BTNsave");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("no dataset named \"data\"")));

    user.answerText("DATA");
    editor.press("BTNsaveas");
    editor.type("1_1", "7");
    EXPECT_EQ(saved(editor)(0, 0), 7);
    EXPECT_THAT(datasetNames(), ElementsAre("DATA"));
}

TEST_F(ArrayEditor, SaveLeavesANamesakeAlone) {
    add("data", numbered(1, 1));
    const Driver editor = addAndEdit(numbered(2, 2));
    for (const char* typed : {"7", "8"}) {
        editor.type("1_1", typed);
        EXPECT_EQ(saved(editor)(0, 0), std::stod(typed));
    }
    EXPECT_TRUE(near(workspace.brevakdata.at(0).matrix(), numbered(1, 1)));
}

}  // namespace
}  // namespace brevak
