#include <QtWidgets>

#include "app/modules.h"
#include "support/windows/window_test.h"

namespace brevak {
namespace {

using test::Driver;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

/// The whole program, worked from its main window.
class Program : public test::WindowTest {
protected:
    Program() { main.window().show(); }

    /// Presses a control, and gives the window that this opened.
    static Driver openedBy(const Driver& window, const std::string& tag) {
        const QWidgetList before = QApplication::topLevelWidgets();
        window.press(tag);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && !before.contains(widget)) return Driver(*widget);
        }
        throw std::logic_error(tag + " opened no window.");
    }

    void prepareData() {
        user.answerFile(test::examplePath("iris.txt"));
        main.press("FileLoad");
        user.answerItems({"Hold-Out with specified ratio", "Random"});
        main.press("btn_split");
        main.chooseLines("availabledatasets", {1, 2});
        user.answer("Yes");
        user.answer("Linear");
        main.press("btn_normalise");
        ASSERT_THAT(datasetNames(), SizeIs(5));
    }

    /// The number of test samples that an ECF window classifies rightly.
    int correctInTest(const Driver& ecf) {
        ecf.choose("availabledatasets", testPart);
        ecf.choose("popupmenu3", "Test");
        ecf.press("BTNstart");
        return std::stoi(ecf.text("text18"));
    }

    void trainSaveAndReload() {
        const Driver ecf = openedBy(main, "ECF");
        ecf.choose("availabledatasets", trainingPart);
        ecf.press("BTNstart");
        const int correct = correctInTest(ecf);
        EXPECT_GE(correct, 40);  // of 45
        const Driver rules = openedBy(ecf, "BTNrules");
        EXPECT_THAT(rules.items("listbox_rules"), testing::Contains(HasSubstr("then")));
        rules.close();
        user.answerFile(folder / "model");
        ecf.press("Save");
        ecf.close();

        const Driver fresh = openedBy(main, "ECF");
        user.answerFile(folder / "model.mat");
        fresh.press("LoadN");
        EXPECT_EQ(correctInTest(fresh), correct);
    }

    void crossValidate() {
        const Driver validation = openedBy(main, "mCV");
        validation.choose("availabledatasets", 0);
        user.answerItems({"Classification"});
        user.answerItems({"Support Vector Machine"});
        user.answer("Okay");
        user.answerItems({"K-Fold", "Interleave"});
        for (const char* item : {"3", "Inductive", "No Feature Selection"}) user.answerItems({item});
        validation.press("btn_CreateSession");
        validation.press("btn_Start");
        EXPECT_THAT(user.messages(), ElementsAre("Selected sessions have been processed."));
        EXPECT_THAT(openedBy(validation, "btn_Visualise").items("listbox_rules"),
                    testing::Contains(HasSubstr("+/-")));
    }

    void optimiseAndPlot() {
        const Driver search = openedBy(main, "GAECF");
        search.choose("availabledatasets1", 0);
        search.type("edit1", "3");
        search.press("pushbutton1");
        EXPECT_GT(std::stod(search.text("text23")), 0);

        const Driver components = openedBy(main, "PCA_visualisation");
        components.choose("availabledatasets", 0);
        components.press("btn_start");
        EXPECT_FALSE(components.plot("pcaaxes1").empty());
    }

    static constexpr int trainingPart = 3, testPart = 4;
    const Driver main{workspace.create<MainWindow>(modules())};
};

TEST_F(Program, TakesAResearcherFromADataFileToResults) {
    ASSERT_NO_FATAL_FAILURE(prepareData());
    trainSaveAndReload();
    crossValidate();
    optimiseAndPlot();

    main.press("mDoc_getstarted");
    EXPECT_THAT(pages.opened, SizeIs(1));
    user.answer("Yes");
    main.press("mExit");
    for (const QWidget* window : QApplication::topLevelWidgets()) EXPECT_FALSE(window->isVisible());
}

TEST_F(Program, EachClassifierTypeKeepsItsModelWhileTheOtherIsShown) {
    user.answerFile(test::examplePath("iris.txt"));
    main.press("FileLoad");
    // Classification, then the item's mnemonic, as typed.
    const auto chooseClassifier = [&](Qt::Key item) {
        main.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main.window()));
        QTest::keyClick(&main.window(), Qt::Key_C, Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, item);
        test::settle();
    };
    const auto shown = [](const Driver& window) {
        return std::vector{window.text("text30"), window.text("text16"), window.text("text18"),
                           window.text("edit2"), window.title()};
    };

    ASSERT_NO_FATAL_FAILURE(chooseClassifier(Qt::Key_E));
    const Driver window = test::windowsTitled("Brevak - ECF").at(0);
    window.choose("availabledatasets", 0);
    window.press("BTNstart");
    window.choose("popupmenu3", "Incremental learning");
    window.press("BTNstart");
    const std::vector<std::string> ecf = shown(window);
    const std::vector<std::string> misclassified = window.items("popupmenu1");
    window.screenshot("ecf_incremental");

    ASSERT_NO_FATAL_FAILURE(chooseClassifier(Qt::Key_C));
    EXPECT_EQ(window.title(), "Brevak - ECMC");
    EXPECT_EQ(window.text("text30"), "No Network Trained");
    window.choose("popupmenu3", "Train");
    window.press("BTNstart");
    const std::vector<std::string> ecmc = shown(window);

    ASSERT_NO_FATAL_FAILURE(chooseClassifier(Qt::Key_E));
    EXPECT_EQ(shown(window), ecf);
    EXPECT_EQ(window.items("popupmenu1"), misclassified);
    window.screenshot("ecf_again");
    user.answerFile(folder / "ecf");
    window.press("Save");
    user.answerFile(folder / "incremental");
    window.choose("popupmenu3", "Incremental learning");
    window.press("SaveOutput");
    EXPECT_TRUE(std::filesystem::exists(folder / "ecf.mat"));
    EXPECT_EQ(std::ranges::count(folder.read("incremental.txt"), '\n'), 149);

    ASSERT_NO_FATAL_FAILURE(chooseClassifier(Qt::Key_C));
    EXPECT_EQ(shown(window), ecmc);
    window.choose("popupmenu3", "Test");
    window.press("BTNstart");
    EXPECT_EQ(window.text("text16"), ecmc[1]);
}

TEST_F(Program, HasNoDisabledMenuItem) {
    std::vector<std::string> disabled;
    for (const QAction* item : main.window().findChildren<QAction*>()) {
        if (!item->isEnabled()) disabled.push_back(item->objectName().toStdString());
    }
    EXPECT_THAT(disabled, IsEmpty());
}

TEST_F(Program, AtTheirSmallestWindowsKeepTheirWidgetsApart) {
    user.answerFile(test::examplePath("iris.txt"));
    main.press("FileLoad");
    struct Case {
        const char* item;  ///< of the main window's menus; none for the main window itself
        const char* command;
        std::string name;
        std::vector<std::pair<const char*, const char*>> aboveBelow;
    };
    for (const auto& [item, command, name, aboveBelow] :
         {Case{nullptr, nullptr, "brevakv6_smallest", {}},
          {"ECM",
           "btn_start",
           "ecmgui_smallest",
           {{"availabledatasets", "btn_refresh"}, {"btn_start", "hint"}, {"group_run", "txt_status"}}},
          {"kmeans",
           "btn_start",
           "kmeansgui_smallest",
           {{"availabledatasets", "btn_refresh"}, {"group_run", "txt_status"}}},
          {"mCV", nullptr, "cvgui_smallest", {{"availabledatasets", "label_variables"}}}}) {
        const Driver window = item ? openedBy(main, item) : main;
        if (command) window.press(command);
        QWidget& whole = window.window();
        whole.resize(whole.minimumSizeHint().expandedTo(whole.minimumSize()));
        // Besides, the screenshot finds a box squeezed below its layout's minimum and a menu bar that hides
        // menus.
        window.screenshot(name);
        const auto area = [&](const char* tag) {
            const auto* widget = whole.findChild<QWidget*>(tag);
            return QRect(widget->mapTo(&whole, QPoint(0, 0)), widget->size());
        };
        for (const auto& [above, below] : aboveBelow) {
            EXPECT_LT(area(above).bottom(), area(below).top()) << name << ": " << above << " over " << below;
        }
    }
}

}  // namespace
}  // namespace brevak
