#include "platform/ui/list_box.h"
#include "shell/main_window/main_window.h"
#include "support/windows/window_test.h"

namespace brevak {
namespace {

using test::near;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// Stands for any module window.
struct OtherWindow : Window {
    explicit OtherWindow(Workspace& workspace) : selector(workspace, new ListBox(this)) {}
    DatasetSelector selector;
};

/// The value in row r and column c is 10 r + c, both from 1.
arma::mat numbered(arma::uword rows, arma::uword columns) {
    return 10 * arma::cumsum(arma::ones(rows, columns), 0) + arma::cumsum(arma::ones(rows, columns), 1);
}

class DatasetCommands : public test::WindowTest {
protected:
    DatasetCommands() { workspace.find<MainWindow>()->show(); }

    void addNames(std::initializer_list<const char*> names) {
        for (const char* name : names) add(name, numbered(2, 2));
    }

    /// Presses a button with these lines selected, after scripting the buttons that answer its questions.
    void run(const std::string& button, const std::vector<std::size_t>& lines,
             const std::vector<std::string>& answers = {}) {
        for (const std::string& answer : answers) user.answer(answer);
        window.chooseLines("availabledatasets", lines);
        window.press(button);
    }

    /// The same for a command that ends by asking for a name; gives what it added.
    arma::mat resultOf(const std::string& button, const std::vector<std::size_t>& lines,
                       const std::vector<std::string>& answers) {
        const std::string name = fmt::format("result {}", workspace.brevakdata.size());
        for (const std::string& answer : answers) user.answer(answer);
        user.answerText(name);
        run(button, lines);
        EXPECT_EQ(datasetNames().back(), name);
        return lastDataset();
    }

    void expectMessage(const std::string& text) {
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr(text)));
    }
    const arma::mat& matrix(std::size_t position) const { return workspace.brevakdata.at(position).matrix(); }

    test::Driver window{workspace.create<MainWindow>(std::vector<Module>{})};
};

TEST_F(DatasetCommands, AnEmptyListIsLeftEmpty) {
    for (const char* button : {"btn_deletedata", "btn_deleteall", "btn_rename"}) run(button, {0});
    run("btn_normalise", {0}, {"Yes", "Linear"});
    expectMessage("There are no dataset");
    const std::pair<const char*, const char*> refusals[] = {
        {"btn_view", "There are no dataset"},
        {"btn_transpose", "There are no dataset"},
        {"btn_split", "No dataset is currently selected."},
        {"btn_join", "You must select two datasets."},
        {"btn_multiply", "Eigen Transform requires two datasets"}};
    for (const auto& [button, text] : refusals) {
        run(button, {0});
        expectMessage(text);
    }
    run("btn_extract", {0}, {"Samples"});
    EXPECT_THAT(datasetNames(), IsEmpty());
}

TEST_F(DatasetCommands, DeleteKeepsTheOrderAndSelectsTheLast) {
    addNames({"a", "b", "c", "d", "e"});
    run("btn_deletedata", {1, 3});
    EXPECT_THAT(datasetNames(), ElementsAre("a", "c", "e"));
    EXPECT_EQ(window.text("availabledatasets"), "e");
    window.press("btn_deleteall");
    EXPECT_THAT(window.items("availabledatasets"), ElementsAre(" "));
}

TEST_F(DatasetCommands, ADatasetThatAnotherWindowSelectsIsNotDeleted) {
    addNames({"a", "b", "c", "d", "e"});
    OtherWindow& other = workspace.open<OtherWindow>();
    run("btn_deletedata", {2});
    EXPECT_EQ(other.selector.required().name, "e");
    EXPECT_EQ(window.text("availabledatasets"), "b");

    other.selector.select(1);
    run("btn_deletedata", {0, 1, 3});
    expectMessage("currently in use");
    window.press("btn_deleteall");
    expectMessage("close all other modules");
    EXPECT_THAT(datasetNames(), ElementsAre("a", "b", "d"));

    other.dismiss();
    window.press("btn_deleteall");
    EXPECT_THAT(datasetNames(), IsEmpty());
}

TEST_F(DatasetCommands, RenameTakesAnyNameButAnEmptyOne) {
    addNames({"a", "b"});
    run("btn_rename", {0, 1});
    expectMessage("Please select one dataset only");
    user.answerText("");
    run("btn_rename", {1});
    user.cancel();
    run("btn_rename", {1});
    EXPECT_THAT(datasetNames(), ElementsAre("a", "b"));
    user.answerText("a");
    run("btn_rename", {1});
    EXPECT_THAT(window.items("availabledatasets"), ElementsAre("a", "a"));
}

TEST_F(DatasetCommands, ViewOpensAnEditorForEachAndRightClicksExplain) {
    addNames({"a", "a"});
    run("btn_view", {0, 1});
    EXPECT_EQ(test::windowsTitled("Brevak-Array Viewer, a").size(), 2U);
    window.click("btn_deleteall", Qt::RightButton);
    expectMessage("Press this button to clear");
    window.click("availabledatasets", Qt::RightButton);
    expectMessage("This is the Available Dataset List.");
}

TEST_F(DatasetCommands, SplitNamesEachPartAndCountsOn) {
    add("a.b.csv", numbered(10, 2));
    add("c", numbered(2, 2));
    user.answerItems({"Hold-Out with specified ratio", "Sequential"});
    run("btn_split", {0});
    EXPECT_TRUE(near(lastDataset(), matrix(0).rows(7, 9)));

    window.slide("slider_percentage", 0);
    user.answerItems({"Hold-Out with specified ratio", "Random"});
    run("btn_split", {1});
    user.answerItems({"3 fold cross validation", "Interleave"});
    run("btn_split", {0});
    EXPECT_TRUE(near(lastDataset(), matrix(0).rows(arma::uvec{2, 5, 8})));
    EXPECT_THAT(datasetNames(),
                ElementsAre("a.b.csv", "c", "a_Sequential_70%_1.txt", "a_Sequential_30%_2.txt",
                            "c_Random_0%_3.txt", "c_Random_100%_4.txt", "a_Interleave_1-3_fold_5.txt",
                            "a_Interleave_2-3_fold_6.txt", "a_Interleave_3-3_fold_7.txt"));
}

TEST_F(DatasetCommands, SplitRefusesABadPercentageAndIsSilentWhenCancelled) {
    addNames({"a"});
    for (const char* typed : {"", "half", "-1", "101", "300"}) {
        window.type("edit_percent", typed);
        user.answerItems({"Hold-Out with specified ratio", "Random"});
        run("btn_split", {0});
        expectMessage("from 0 to 100");
    }
    user.cancel();
    run("btn_split", {0});
    EXPECT_THAT(datasetNames(), ElementsAre("a"));
}

TEST_F(DatasetCommands, NormaliseUsesOneScaleAndTransposeKeepsTheExtension) {
    add("a.b.txt", {{0, 7}, {5, 7}});
    add("c", arma::rowvec{20, 7});
    run("btn_normalise", {0, 1}, {"Yes", "Linear"});
    EXPECT_TRUE(near(matrix(2), {{0, 7}, {0.25, 7}}));
    EXPECT_TRUE(near(matrix(3), arma::rowvec{1, 7}));
    run("btn_normalise", {0}, {"No", "Linear"});
    expectMessage("A variable with 0 range detected");
    run("btn_normalise", {0}, {"Yes", "Log10"});
    expectMessage("Value of zero is found");
    EXPECT_TRUE(near(lastDataset(), {{-10, 7}, {std::log10(5), 7}}));
    run("btn_transpose", {0});
    EXPECT_TRUE(near(lastDataset(), matrix(0).t()));
    EXPECT_THAT(datasetNames(),
                ElementsAre("a.b.txt", "c", "a_Linear_Normalised_1.b.txt", "c_Linear_Normalised_2",
                            "a_Normalised_3.b.txt", "a_Log10_Normalised_4.b.txt", "a_Transposed_5.b.txt"));
}

TEST_F(DatasetCommands, NormaliseAddsNothingWhenRefusedOrClosed) {
    add("a", -numbered(2, 2));
    add("b", numbered(2, 3));
    run("btn_normalise", {0, 1}, {"No", "Linear"});
    expectMessage("different number of variables");
    run("btn_normalise", {0}, {"No", "Log2"});
    expectMessage("negative");
    user.answer("Yes");
    user.cancel();
    run("btn_normalise", {0});
    EXPECT_THAT(datasetNames(), ElementsAre("a", "b"));
}

TEST_F(DatasetCommands, JoinPutsTheSecondUnderOrBesideTheFirst) {
    add("a", numbered(2, 2));
    add("b", arma::rowvec{1, 2});
    add("c", arma::vec{1, 2});
    run("btn_join", {0, 1}, {"variables"});
    expectMessage("different number of samples");
    run("btn_join", {0, 2}, {"samples"});
    expectMessage("different number of variables");
    user.cancel();
    run("btn_join", {0, 1});
    user.answer("samples");
    user.cancel();
    run("btn_join", {0, 1});
    EXPECT_EQ(workspace.brevakdata.size(), 3U);

    EXPECT_TRUE(near(resultOf("btn_join", {0, 1}, {"samples"}), {{11, 12}, {21, 22}, {1, 2}}));
    EXPECT_TRUE(near(resultOf("btn_join", {0, 2}, {"variables"}), {{11, 12, 1}, {21, 22, 2}}));
}

TEST_F(DatasetCommands, ExtractTakesTypedNumbers) {
    add("a", numbered(3, 6));
    const auto extracted = [this](const char* typed, const std::vector<std::string>& answers) {
        user.answerText(typed);
        return resultOf("btn_extract", {0}, answers);
    };
    EXPECT_TRUE(near(extracted("5 1-2", {"Variables", "Yes"}).row(0), {15, 11, 12, 16}));
    EXPECT_TRUE(near(extracted("5 1-2", {"Variables", "No"}).row(0), {15, 11, 12}));
    EXPECT_TRUE(near(extracted("6 1-4", {"Variables"}).row(0), {16, 11, 12, 13, 14}));
    EXPECT_TRUE(near(extracted("3 1 1", {"Samples"}).col(0), arma::vec{31, 11, 11}));

    const std::array<const char*, 3> refusals[] = {{"1-5 6", "Variables", "too long"},
                                                   {"1-9999999999", "Samples", "too long"},
                                                   {"7", "Variables", "feature label is invalid"},
                                                   {"0", "Variables", "feature label is invalid"},
                                                   {"4", "Samples", "sample label is invalid"},
                                                   {"all", "Samples", "No variable or sample number"}};
    for (const auto& [typed, what, text] : refusals) {
        user.answerText(typed);
        run("btn_extract", {0}, {what});
        expectMessage(text);
    }
    user.cancel();
    run("btn_extract", {0});
    EXPECT_EQ(workspace.brevakdata.size(), 5U);
}

TEST_F(DatasetCommands, ExtractTakesItsNumbersFromARowOrColumn) {
    add("row", arma::rowvec{2, 4});
    add("data", numbered(3, 5));
    add("column", arma::vec{3, 1});
    EXPECT_TRUE(near(resultOf("btn_extract", {0, 1}, {"Variables", "Yes"}).row(0), {12, 14, 15}));
    EXPECT_TRUE(near(resultOf("btn_extract", {1, 2}, {"Samples"}).col(0), arma::vec{31, 11}));
    run("btn_extract", {0, 2});
    expectMessage("single column dataset");
    run("btn_extract", {0, 1, 2});
    expectMessage("Please select one dataset only");
}

TEST_F(DatasetCommands, EigenTransformKeepsTheOutputOutOfTheProduct) {
    add("before", numbered(2, 3));
    add("eigen", arma::vec{1, 2});
    add("after", numbered(1, 2));
    EXPECT_TRUE(near(resultOf("btn_multiply", {0, 1}, {"eigen", "Yes"}), {{35, 13}, {65, 23}}));
    EXPECT_TRUE(near(resultOf("btn_multiply", {1, 2}, {"eigen", "No"}), arma::vec{35}));
    run("btn_multiply", {0, 1}, {"eigen", "No"});
    expectMessage("size mismatch");
}

}  // namespace
}  // namespace brevak
