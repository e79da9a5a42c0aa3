#include "shell/main_window/main_window.h"

#include "platform/files/mat_file.h"
#include "support/windows/window_test.h"

namespace brevak {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Shell : public test::WindowTest {
protected:
    void start(const std::optional<std::filesystem::path>& dataFile = {}) {
        writeMatFile("used.mat", {{"x", arma::mat(1, 1)}});
        main.start(dataFile);
    }

    /// Call before scripting the answers to the loader's questions, and press FileLoad after.
    void chooseFile(const std::string& name, std::string_view content) {
        user.answerFile(folder.write(name, content));
    }

    MainWindow& main = workspace.create<MainWindow>(std::vector<Module>{});
    test::Driver window{main};
};

TEST_F(Shell, TheFirstRunOffersTheGuideOnce) {
    folder.write("used.mat", "not a marker");
    user.answerWith([this](QDialog& dialog) {
        EXPECT_THAT(datasetNames(), ElementsAre("iris.txt"));
        test::Driver(dialog).screenshot("question");
        test::Driver(dialog).press("Btn1");
    });
    main.start(test::examplePath("iris.txt"));
    EXPECT_THAT(pages.opened, ElementsAre("getstarted.htm"));
    main.start({});
    window.screenshot("brevakv6");

    window.press("BrevakAbout");
    window.press("BrevakAbout");
    ASSERT_EQ(test::windowsTitled("About Brevak").size(), 1U);
    test::windowsTitled("About Brevak")[0].screenshot("about");
}

TEST_F(Shell, SaysSoWhenAnImageProgramIsNotInstalled) {
    start();
    for (const std::string command : {"ImageProcessing", "HImageProcessing"}) {
        window.press(command);
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("is not installed"))) << command;
    }
}

TEST_F(Shell, QuittingAsksAndThenClosesEveryWindow) {
    start();
    window.press("BrevakAbout");
    user.cancel();
    window.close();
    EXPECT_TRUE(window.isOpen());
    user.answer("Yes");
    window.press("mExit");
    EXPECT_FALSE(window.isOpen());
    EXPECT_TRUE(test::windowsTitled("About Brevak").empty());
}

TEST_F(Shell, LoadingCleansTheDataAndListsWhatItRemoved) {
    start();
    chooseFile("data.txt", "1 5 10\n3 5 20\n-9999 5 30\n-9999 5 -9999\n");
    user.answer("Yes");
    user.answer("OK");
    window.press("FileLoad");

    EXPECT_THAT(user.questions().back(), HasSubstr("multiple missing values.1 samples"));
    EXPECT_THAT(window.items("availabledatasets"),
                ElementsAre("features_removed.txt", "data.txt", "samples_removed.txt"));
    EXPECT_EQ(workspace.brevakdata.at(0).matrix()[0], 2);
    EXPECT_TRUE(test::near(workspace.brevakdata.at(1).matrix(), {{1, 10}, {3, 20}, {2, 30}}));
    EXPECT_EQ(lastDataset()[0], 4);
    EXPECT_EQ(workspace.cpath, folder.path());
}

TEST_F(Shell, ANameAlreadyTakenIsReplacedRenamedOrLeft) {
    start(folder.write("a.txt", "1 2\n3 4\n"));
    chooseFile("A.TXT", "5 6\n7 8\n");
    user.answer("Replace");
    window.press("FileLoad");
    chooseFile("a.txt", "0 1\n1 0\n");
    user.answer("Rename");
    user.answerText("a.txt");
    user.answerText("b");
    window.press("FileLoad");
    chooseFile("a.txt", "0 1\n1 0\n");
    user.answer("Cancel");
    window.press("FileLoad");

    EXPECT_THAT(datasetNames(), ElementsAre("A.TXT", "b"));
    EXPECT_EQ(workspace.brevakdata.at(0).matrix()[0], 5);
}

TEST_F(Shell, AFileThatCannotBeReadIsReportedAndAddsNothing) {
    start();
    for (const auto& [name, content] : {std::pair{"ragged.txt", "1 2\n3\n"},
                                        {"empty.csv", ""},
                                        {"bad.mat", "x"},
                                        {"plain", "1 2"},
                                        {"incomplete.txt", "1 -9999\n-9999 2\n"}}) {
        chooseFile(name, content);
        window.press("FileLoad");
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr(name)));
    }
    EXPECT_THAT(window.items("availabledatasets"), ElementsAre(" "));
}

TEST_F(Shell, SavesTheSelectedDatasetsAndTheProject) {
    start();
    window.press("btn_save");
    EXPECT_THAT(user.messages(), ElementsAre("The available datasets is empty."));

    for (const char* name : {"a.data.txt", "b", "c", "d"}) add(name, arma::rowvec{1, 2});
    window.chooseLines("availabledatasets", {0, 1, 2, 3});
    user.answer("Save");
    user.answerFile(folder / "missing/b");
    user.cancel();
    window.press("FileSave");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("is now saved in"),
                                             testing::AllOf(HasSubstr("Unable to Save File."),
                                                            HasSubstr("No such file or directory"))));
    EXPECT_EQ(folder.read("a.txt"), "1.000000e+00 2.000000e+00 \n");

    user.answerFile(folder / "project");
    window.press("FileSaveProject");
    const List table = std::get<List>(readMatFile(folder / "project.mat").at(0).value);
    EXPECT_EQ(table.rows, 4U);
    EXPECT_EQ(*table.items.at(1).as<std::string>(), "b");
}

}  // namespace
}  // namespace brevak
