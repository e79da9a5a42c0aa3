#include "shell/main_window/main_window.h"

#include <QSignalSpy>
#include <QTest>
#include <QtWidgets>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "platform/files/mat_file.h"
#include "platform/files/whole_file.h"
#include "platform/ui/slider.h"
#include "shell/data/saveascii.h"
#include "shell/frame/model_files.h"
#include "support/windows/window_test.h"

namespace brevak {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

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
    std::filesystem::create_directory(folder / "folder.txt");
    std::filesystem::create_symlink("loop.csv", folder / "loop.csv");
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {folder.write("ragged.txt", "1 2\n3\n"), "ragged.txt"},
        {folder.write("empty.csv", ""), "empty.csv"},
        {folder.write("header.csv", "a,b\n"), "header.csv: The file contains non-numeric data"},
        {folder.write("bad.mat", "x"), "bad.mat"},
        {folder.write("plain", "1 2"), "plain"},
        {folder.write("incomplete.txt", "1 -9999\n-9999 2\n"), "incomplete.txt"},
        {folder.write("binary.txt", std::string(1U << 20U, '\0')),
         "binary.txt: Error while reading file at line 1"},
        {folder / "folder.txt", std::string("folder.txt: ") + std::strerror(EISDIR)},
        {folder / "loop.csv", std::string("loop.csv: ") + std::strerror(ELOOP)},
    };
    for (const auto& [file, shown] : cases) {
        user.answerFile(file);
        window.press("FileLoad");
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr(shown)));
    }
    EXPECT_THAT(window.items("availabledatasets"), ElementsAre(" "));
}

TEST_F(Shell, TheChooserStartsWhereTheLastFileWasChosenButNotInAFolderOfTheSystem) {
    start();
    // Its content would make it a PDF document.
    const std::filesystem::path unnamed = folder.write("report", "%PDF-1.4\n");
    for (const std::filesystem::path& file :
         {unnamed, std::filesystem::path("/proc/cpuinfo"), std::filesystem::path("/dev/null")}) {
        SCOPED_TRACE(file.string());
        user.answerFile(file);
        window.press("FileLoad");
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr(file.string())));
        user.answerWith([&](QDialog& dialog) {
            auto& chooser = dynamic_cast<QFileDialog&>(dialog);
            EXPECT_EQ(chooser.directory().path().toStdString(), folder.path().string());
            // A chooser labels a file by its name, never by reading it.
            chooser.selectNameFilter(chooser.nameFilters().constLast());  // all files
            const auto* files = chooser.findChild<QFileSystemModel*>();
            std::string label;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                label = files->type(files->index(QString::fromStdString(unnamed.string()))).toStdString();
                return !label.empty();
            }));
            EXPECT_THAT(label, Not(HasSubstr("PDF")));
            dialog.close();
        });
        window.press("FileLoad");
    }
    EXPECT_EQ(workspace.cpath, folder.path());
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
    const List table = readMatFile(folder / "project.mat").at(0).value.get<List>();
    EXPECT_EQ(table.rows, 4U);
    EXPECT_EQ(*table.items.at(1).as<std::string>(), "b");

    add("e", arma::randu(10, 10));  // too large for the full disk
    for (const auto& [file, reason, shown] :
         saveToUnwritableFiles(window, "FileSaveProject", "project.mat")) {
        EXPECT_THAT(shown,
                    ElementsAre(testing::AllOf(
                        testing::StartsWith("Unable to save the project. Please make sure the selected "
                                            "destination file is not currently in use or write "
                                            "protected.\n\n" +
                                            file.string()),
                        HasSubstr(reason))))
            << file;
    }
    user.answerFile(folder / "absent/project.mat");
    const test::MessagePictures picture("project_save_failure");
    window.press("FileSaveProject");
    user.messages();
}

/// A module window that keeps a model, saves it by Ctrl+S, and whose run is one long call that lasts until
/// the test lets it end.
class Holder : public Window {
public:
    Holder() {
        setWindowTitle("Brevak - Holder");
        setCentralWidget(new QLabel);
        auto* save = menuBar()->addMenu("&File")->addAction("&Save");
        save->setShortcut(Qt::CTRL | Qt::Key_S);
        on(save, [this] { saveModel(*this, "Save", "net", toValue(1)); });
    }

    /// Runs the call; `meanwhile` comes while it runs on the worker.
    void run(const std::function<void()>& meanwhile) {
        shown = false;
        guard([&] {
            test::callOnWorkerDuring(*this, meanwhile);
            shown = true;
        });
    }

    bool shown = false;  ///< the run went on after its call
};

/// A run of one long call in a module window, beside another module window and the main window.
class DuringACall : public Shell {
protected:
    /// Answers the question of a quit with Yes, by keys.
    static void yes(QDialog& dialog) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Space);
    }

    DuringACall() {
        start();
        add("a", arma::rowvec{1, 2});
        centrefig(&holder);
        keeper.show();
    }

    /// A key on a window, and `then` on what it opened, such as a menu, which takes the keys that follow.
    static std::function<void()> keys(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
                                      Qt::Key then = Qt::Key_Return) {
        return [&target, key, modifiers, then] {
            target.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&target));
            QTest::keyClick(&target, key, modifiers);
            if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, then);
        };
    }

    /// Picks a menu item with the mouse: its menu's title in the menu bar, then the item, which is activated
    /// whether or not its window takes the command.
    static std::function<void()> pick(QMainWindow& target, const QString& itemText) {
        return [&target, itemText] {
            QAction* item = nullptr;
            for (QAction* action : target.findChildren<QAction*>()) {
                if (action->text() == itemText && !action->menu()) item = action;
            }
            ASSERT_NE(item, nullptr) << itemText.toStdString();
            auto* menu = qobject_cast<QMenu*>(item->associatedObjects().first());
            QMenuBar* bar = target.menuBar();
            const QSignalSpy activated(item, &QAction::triggered);
            target.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&target));
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            EXPECT_EQ(activated.count(), 1) << itemText.toStdString();
        };
    }

    /// Works `act` during the call. A dialog that it leaves open, or that cannot be answered, would hold the
    /// run for good.
    void during(const std::function<void()>& act) {
        const auto unstick = [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (dialog && dialog->isVisible() && dialog->objectName() != "waitbar") {
                    ADD_FAILURE() << "The dialog " << dialog->windowTitle().toStdString()
                                  << " took no answer.";
                    dialog->reject();
                }
            }
        };
        holder.run([&] {
            QTimer watchdog;
            watchdog.callOnTimeout(unstick);
            watchdog.start(3000);
            act();
            QTest::qWait(100);
            unstick();
        });
    }

    Holder& holder = workspace.create<Holder>();
    Holder& keeper = workspace.create<Holder>();  ///< another module window, not running
};

TEST_F(DuringACall, NoCommandBeginsInAnyWindow) {
    auto& slider = window.get<Slider>("slider_percentage");
    const double ratio = slider.number();
    const std::string ratioText = window.text("edit_percent");
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"Ctrl+O", keys(main, Qt::Key_O, Qt::ControlModifier)},
        {"Ctrl+S", keys(main, Qt::Key_S, Qt::ControlModifier)},
        {"F1", keys(main, Qt::Key_F1)},
        {"Alt+F, Return", keys(main, Qt::Key_F, Qt::AltModifier)},
        {"File > Load Data", pick(main, "&Load Data...")},
        {"Ctrl+S in a module window", keys(keeper, Qt::Key_S, Qt::ControlModifier)},
        {"File > Save in a module window", pick(keeper, "&Save")},
        {"Right on the ratio slider", [&] { QTest::keyClick(&slider, Qt::Key_Right); }},
    };
    for (const auto& [what, act] : cases) {
        SCOPED_TRACE(what);
        during(act);
        EXPECT_TRUE(holder.shown);
        EXPECT_THAT(user.questions(), ElementsAre());
        EXPECT_THAT(user.messages(), ElementsAre());
        EXPECT_THAT(pages.opened, ElementsAre());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(slider.number(), ratio);
        EXPECT_EQ(window.text("edit_percent"), ratioText);
        EXPECT_TRUE(window.isOpen());
        pages.opened.clear();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
}

TEST_F(DuringACall, TheCloseBoxCtrlQAndFileExitAskAndTheQuestionAnswersToKeysAndClicks) {
    const auto click = [](const char* label) {
        return [label](QDialog& dialog) {
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                if (button->text().remove('&') == label) return QTest::mouseClick(button, Qt::LeftButton);
            }
            ADD_FAILURE() << "There is no button " << label;
        };
    };
    const auto key = [](Qt::Key code) {
        return [code](QDialog& dialog) { QTest::keyClick(dialog.focusWidget(), code); };
    };
    const auto closeBox = [&] { main.windowHandle()->close(); };
    const struct {
        const char* what;
        std::function<void()> close;
        std::function<void(QDialog&)> answer;
    } answers[] = {
        {"the close box, Return", closeBox, key(Qt::Key_Return)},
        {"the close box, Escape", closeBox, key(Qt::Key_Escape)},
        {"the close box, a click on No", closeBox, click("No")},
        {"closed by the program, a click on No", [&] { main.close(); }, click("No")},
        {"Ctrl+Q, Escape", keys(main, Qt::Key_Q, Qt::ControlModifier), key(Qt::Key_Escape)},
        {"Alt+F, X, Return", keys(main, Qt::Key_F, Qt::AltModifier, Qt::Key_X), key(Qt::Key_Return)},
        {"File > Exit, a click on No", pick(main, "E&xit"), click("No")},
    };
    for (const auto& [what, close, answer] : answers) {
        SCOPED_TRACE(what);
        user.answerWith(answer);
        during(close);
        EXPECT_THAT(user.questions(), ElementsAre(HasSubstr("Are you sure you want to quit")));
        EXPECT_TRUE(holder.shown);
        EXPECT_TRUE(window.isOpen());
    }
}

/// Each way of quitting, by name.
class QuittingDuringACall : public DuringACall, public testing::WithParamInterface<std::string> {};

// The call on the worker, which nothing can stop, would hold the process for as long as it lasts. The quit
// ends the process, which is run here as a child, before that call returns.
TEST_P(QuittingDuringACall, EndsTheProcessAtOnce) {
    const std::map<std::string, std::function<void()>> ways = {
        {"CloseBox", [&] { main.windowHandle()->close(); }},
        {"CtrlQ", keys(main, Qt::Key_Q, Qt::ControlModifier)},
        {"FileExit", pick(main, "E&xit")},
    };
    const test::ChildInFolder child(folder);
    EXPECT_EXIT(
        {
            user.answerWith(yes);
            during(ways.at(GetParam()));
        },
        testing::ExitedWithCode(0), "");
    EXPECT_THAT(child.files(), testing::UnorderedElementsAre("used.mat"));
}

INSTANTIATE_TEST_SUITE_P(Ways, QuittingDuringACall, testing::Values("CloseBox", "CtrlQ", "FileExit"));

/// Tells on the console of every message box that shows, as a child's boxes cannot be read once it has
/// ended.
class ToldBoxes : public QObject {
public:
    ToldBoxes() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (auto* box = qobject_cast<QMessageBox*>(target); box && event->type() == QEvent::Show)
            std::cerr << "Shown: " << box->text().toStdString() << '\n';
        if (target->objectName() == "waitbar" && event->type() == QEvent::Show) {
            std::cerr << "Progress window: " << target->findChild<QLabel*>()->text().toStdString() << '\n';
            test::Driver(*qobject_cast<QWidget*>(target))
                .screenshot("progress_window_of_a_quit_during_a_write");
        }
        return false;
    }
};

// A quit during a write lets the write end, with its file whole and in its place, and lets no other write
// begin meanwhile. The file is written before and after the call on the worker during which the quit comes,
// and the quit's closing of the run's progress window does not stop it. The progress window then says that
// the program ends once the file is written. A stop that the user asked for before the quit holds: the file
// is not written, which is no failure. Should the write fail after the quit, its failure is shown, and the
// process ends with a status that says so.
TEST_F(DuringACall, QuittingDuringAWriteEndsTheProcessOnceTheFileIsWhole) {
    const auto quitAndWriteAgain = [this](bool progressWindowClosedFirst) {
        if (progressWindowClosedFirst) QTest::keyClick(holder.findChild<QDialog*>("waitbar"), Qt::Key_Escape);
        keys(main, Qt::Key_Q, Qt::ControlModifier)();
        try {
            writeWholeFile(folder / "later.txt", "begun after the quit");
        } catch (const Cancelled&) {
        }
    };
    const struct {
        const char* what;
        bool progressWindowShown;
        bool progressWindowClosedFirst;
        bool fails;
    } cases[] = {
        {"at once", false, false, false},
        {"once the run's progress window shows", true, false, false},
        {"after the user has closed the progress window", true, true, false},
        {"and the write then fails", true, false, true},
    };
    for (const auto& [what, progressWindowShown, progressWindowClosedFirst, fails] : cases) {
        SCOPED_TRACE(what);
        const test::ScratchFolder children;
        const test::ChildInFolder child(children);
        const auto save = [&](const std::filesystem::path& temporary) {
            std::ofstream(temporary) << "begun, ";
            Waitbar bar(holder.progress(), "Saving...");
            while (progressWindowShown && !holder.findChild<QDialog*>("waitbar")) bar.update(0.5, 1);
            test::callOnWorkerDuring(holder, [&] { quitAndWriteAgain(progressWindowClosedFirst); });
            if (auto* shown = holder.findChild<QDialog*>("waitbar")) {
                std::cerr << "Progress: " << shown->findChild<QLabel*>()->text().toStdString() << '\n';
                test::Driver(*shown).screenshot(progressWindowClosedFirst ? "quit_after_stop_during_write"
                                                                          : "quit_during_write");
            }
            if (fails) throw std::system_error(ENOSPC, std::generic_category());
            std::ofstream(temporary, std::ios::app) << "ended";
        };
        const std::string failure = "saved\\.txt: Cannot write the file\\. No space left on device\\.";
        const std::string saysSo =
            "Progress: The file is being written: the program ends when it is done\\.\n";
        using Told = testing::Matcher<const std::string&>;
        const Told told = testing::AllOf(
            fails ? Told(testing::ContainsRegex("Error: [^\n]*" + failure + "\nShown: [^\n]*" + failure))
                  : Told(testing::Not(testing::HasSubstr("Shown: "))),
            progressWindowClosedFirst ? Told(testing::Not(testing::HasSubstr("being written")))
            : progressWindowShown     ? Told(testing::ContainsRegex(saysSo))
                                      : Told(testing::Not(testing::HasSubstr("Progress: "))));
        EXPECT_EXIT(
            {
                const ToldBoxes boxes;
                user.answerWith(yes);
                holder.guard([&] { replaceFile(folder / "saved.txt", save); });
            },
            testing::ExitedWithCode(fails ? EXIT_FAILURE : EXIT_SUCCESS), told);
        if (fails || progressWindowClosedFirst) {
            EXPECT_THAT(child.files(), testing::UnorderedElementsAre("used.mat"));
        } else {
            EXPECT_EQ(child.read("saved.txt"), "begun, ended");
            EXPECT_THAT(child.files(), testing::UnorderedElementsAre("used.mat", "saved.txt"));
        }
    }
}

// The user stops a write, by closing its progress window or its window, and quits at once: at every moment
// of the write's giving up, the process ends without the file, without a failure, and the progress window,
// which shows while the write takes a while to return, says that the write stops.
TEST_F(DuringACall, AQuitAfterTheUserStoppedAWriteEndsTheProcessWithoutTheFile) {
    const auto closeProgressWindow = [this] {
        QTest::keyClick(holder.findChild<QDialog*>("waitbar"), Qt::Key_Escape);
    };
    const auto closeWindow = [this] { holder.windowHandle()->close(); };
    const struct {
        const char* what;
        std::function<void()> stop;
        bool quitOnceGivenUp;  ///< else at once, before the write sees that it is to stop
    } cases[] = {
        {"the progress window closed, the quit at once", closeProgressWindow, false},
        {"the progress window closed, the quit once the write has given up", closeProgressWindow, true},
        {"the window closed, the quit at once", closeWindow, false},
        {"the window closed, the quit once the write has given up", closeWindow, true},
    };
    for (const auto& [what, stop, quitOnceGivenUp] : cases) {
        SCOPED_TRACE(what);
        const test::ScratchFolder children;
        const test::ChildInFolder child(children);
        EXPECT_EXIT(
            {
                const ToldBoxes boxes;
                user.answerWith(yes);
                std::atomic<bool> gaveUp = false;
                std::atomic<bool> quit = false;
                std::atomic<bool> shownAgain = false;
                bool stopped = false;
                QElapsedTimer sinceTheQuit;  // the progress window shows again at the next pulse
                QTimer poll;
                poll.callOnTimeout([&] {
                    const auto* bar = holder.findChild<QDialog*>("waitbar");
                    if (!stopped && bar && bar->isVisible()) {
                        stop();
                        stopped = true;
                    }
                    if (stopped && !quit && (gaveUp || !quitOnceGivenUp)) {
                        keys(main, Qt::Key_Q, Qt::ControlModifier)();
                        sinceTheQuit.start();
                        quit = true;
                    } else if (quit && !shownAgain && sinceTheQuit.hasExpired(200) && bar &&
                               bar->isVisible()) {
                        std::cerr << "After the quit: " << bar->findChild<QLabel*>()->text().toStdString()
                                  << '\n';
                        shownAgain = true;
                    }
                });
                poll.start(1);
                const auto waitFor = [](const std::function<bool()>& done) {
                    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (!done() && std::chrono::steady_clock::now() < end)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                };
                holder.guard([&] {
                    replaceFile(
                        folder / "saved.txt",
                        [&](const std::filesystem::path& temporary) {
                            std::ofstream(temporary) << "begun";
                            waitFor(longCallAbandoned);
                            gaveUp = true;
                            waitFor([&] { return quit.load(); });
                            waitFor([&] { return shownAgain.load(); });
                        },
                        holder.progress());
                });
                std::_Exit(3);  // the quit did not end the process
            },
            testing::ExitedWithCode(EXIT_SUCCESS),
            testing::AllOf(
                testing::HasSubstr("After the quit: The write stops, and the program ends when it has.\n"),
                testing::Not(testing::HasSubstr("Shown: "))));
        EXPECT_THAT(child.files(), testing::UnorderedElementsAre("used.mat"));
    }
}

// A write's progress window says which file it writes.
TEST_F(DuringACall, TheProgressWindowOfAWriteNamesItsFile) {
    std::atomic<bool> released = false;
    QTimer look;
    look.callOnTimeout([&] {
        auto* bar = holder.findChild<QDialog*>("waitbar");
        if (released || !bar || !bar->isVisible()) return;
        EXPECT_EQ(bar->findChild<QLabel*>()->text(), "Writing the file project.mat...");
        test::Driver(*bar).screenshot("progress_window_of_a_write");
        released = true;
    });
    look.start(10);
    holder.guard([&] {
        replaceFile(
            folder / "project.mat",
            [&](const std::filesystem::path&) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!released && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            holder.progress());
    });
    EXPECT_TRUE(released);
    EXPECT_TRUE(std::filesystem::exists(folder / "project.mat"));
}

/// Save Data and Save Project of a dataset whose write lasts a while, with gestures during the write.
class DuringASave : public Shell, public testing::WithParamInterface<std::string> {
protected:
    DuringASave() {
        start();
        add("large", data);
        window.chooseLines("availabledatasets", {0});
    }

    /// Works `act` as soon as the command's write runs on the worker; `answers` are for the questions that it
    /// asks.
    void duringTheWrite(const std::function<void()>& act, const std::vector<std::string>& answers = {}) {
        bool acted = false;
        QTimer poll;
        poll.callOnTimeout([&] {
            if (acted || !Window::callRunsOnWorker()) return;
            acted = true;
            act();
        });
        poll.start(1);
        const bool project = GetParam() == "FileSaveProject";
        user.answerFile(folder / (project ? "project.mat" : "large.txt"));
        for (const std::string& answer : answers) user.answer(answer);
        window.press(GetParam());
        EXPECT_TRUE(acted) << "The write ended before the window handled its events.";
    }

    /// Whether `file` holds the whole of what the command writes.
    testing::AssertionResult holdsTheWhole(const std::filesystem::path& file) const {
        if (GetParam() == "FileSaveProject") {
            const List table = readMatFile(file).at(0).value.get<List>();
            if (table.items.size() == 2 &&
                arma::approx_equal(table.items[1].get<arma::mat>(), data, "absdiff", 0))
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << file << " does not hold the project";
        }
        saveascii(folder / "expected.txt", data);
        if (readWholeFile(file) == readWholeFile(folder / "expected.txt")) return testing::AssertionSuccess();
        return testing::AssertionFailure() << file << " does not hold the dataset";
    }

    // Long enough to outlast the first handling of events: about 80 MB of text, or a project of 240 MB, which
    // is written at the speed of the disk.
    const arma::uword rows = GetParam() == "FileSaveProject" ? 3'000'000 : 600'000;
    const arma::mat data = arma::reshape(arma::regspace(1, 10.0 * rows) / 7, rows, 10);
};

TEST_P(DuringASave, TheWindowAnswersTakesNoCommandAndTheFileIsWhole) {
    auto& main = this->main;
    const auto click = [&](const char* tag) {
        return [&main, tag] { QTest::mouseClick(main.findChild<QPushButton*>(tag), Qt::LeftButton); };
    };
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<const char*> asked;
    } cases[] = {
        {"a click on Delete, of the dataset being saved", click("btn_deletedata"), {}},
        {"a click on Delete All", click("btn_deleteall"), {}},
        {"Save again, by Ctrl+S",
         [&main] {
             main.activateWindow();
             QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
         },
         {}},
        {"the close box, answered No",
         [&main] { main.windowHandle()->close(); },
         {"Are you sure you want to quit"}},
    };
    for (const auto& [what, act, asked] : cases) {
        SCOPED_TRACE(what);
        std::filesystem::remove(folder / "large.txt");
        std::filesystem::remove(folder / "project.mat");
        duringTheWrite(act, asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{"No"});
        // The chooser of the one save, and the quit's question where the close box asked it.
        const std::vector<std::string> questions = user.questions();
        EXPECT_EQ(questions.size(), 1 + asked.size());
        EXPECT_EQ(std::ranges::count_if(questions,
                                        [](const std::string& question) {
                                            return question.find("Are you sure you want to quit") !=
                                                   std::string::npos;
                                        }),
                  std::ssize(asked));
        const std::vector<std::string> messages = user.messages();
        EXPECT_EQ(messages.size(), GetParam() == "FileSave" ? 1U : 0U);
        for (const std::string& message : messages) EXPECT_THAT(message, HasSubstr("is now saved in"));
        EXPECT_THAT(datasetNames(), ElementsAre("large"));
        EXPECT_TRUE(window.isOpen());
        EXPECT_TRUE(holdsTheWhole(folder / (GetParam() == "FileSaveProject" ? "project.mat" : "large.txt")));
    }
}

// A quit answered Yes during the write ends the program once the file is whole, and says so meanwhile in
// the write's progress window, which shows at once although the quit has closed its window.
TEST_P(DuringASave, AQuitEndsTheProgramOnceTheFileIsWholeAndSaysSo) {
    const test::ScratchFolder children;
    const test::ChildInFolder child(children);
    EXPECT_EXIT(
        {
            const ToldBoxes boxes;
            duringTheWrite([this] { main.windowHandle()->close(); }, {"Yes"});
        },
        testing::ExitedWithCode(EXIT_SUCCESS),
        testing::HasSubstr(
            "Progress window: The file is being written: the program ends when it is done.\n"));
    const std::string name = GetParam() == "FileSaveProject" ? "project.mat" : "large.txt";
    // No temporary file is left beside it.
    EXPECT_THAT(child.files(),
                testing::AllOf(testing::Contains(name), testing::Each(Not(HasSubstr(".tmp")))));
    EXPECT_TRUE(holdsTheWhole(folder.write(name, child.read(name))));
}

// Escape on the write's progress window and at once Ctrl+Q answered Yes: the program ends, with success, once
// the write has given up, and leaves neither the file nor a temporary one. A project is written by one call
// of the library, which gives up only as it returns: meanwhile the progress window says that the write stops.
TEST_P(DuringASave, AStopAndThenAQuitEndTheProgramWithoutTheFile) {
    using Told = testing::Matcher<const std::string&>;
    const bool project = GetParam() == "FileSaveProject";
    const test::ScratchFolder children;
    const test::ChildInFolder child(children);
    EXPECT_EXIT(
        {
            const ToldBoxes boxes;
            bool quit = false;
            bool told = false;
            QTimer poll;
            poll.callOnTimeout([&] {
                auto* bar = main.findChild<QDialog*>("waitbar");
                if (!bar || !bar->isVisible()) return;
                if (!quit) {
                    QTest::keyClick(bar, Qt::Key_Escape);
                    main.activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
                    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
                    quit = true;
                } else if (!told) {
                    std::cerr << "After the quit: " << bar->findChild<QLabel*>()->text().toStdString()
                              << '\n';
                    test::Driver(*bar).screenshot("progress_window_of_a_quit_after_a_stop");
                    told = true;
                }
            });
            poll.start(1);
            // A project twice as large, so that its write outlasts the progress window's delay on a fast
            // disk.
            if (project) add("again", data);
            user.answerFile(folder / (project ? "project.mat" : "large.txt"));
            user.answer("Yes");
            window.press(GetParam());
            std::_Exit(3);  // the quit did not end the process
        },
        testing::ExitedWithCode(EXIT_SUCCESS),
        testing::AllOf(project ? Told(testing::HasSubstr(
                                     "After the quit: The write stops, and the program ends when it has.\n"))
                               : Told(testing::Not(testing::HasSubstr("being written"))),
                       testing::Not(testing::HasSubstr("Shown: "))));
    EXPECT_THAT(child.files(),
                testing::Each(testing::AllOf(Not(HasSubstr("large.txt")), Not(HasSubstr("project.mat")),
                                             Not(HasSubstr(".tmp")))));
}

INSTANTIATE_TEST_SUITE_P(Commands, DuringASave, testing::Values("FileSave", "FileSaveProject"));

}  // namespace
}  // namespace brevak
