#include "shell/frame/module_window.h"

#include <QTest>
#include <QtWidgets>
#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>
#include <zlib.h>

#include "platform/ui/list_box.h"
#include "platform/ui/slider.h"
#include "shell/dialogs/menudlg.h"
#include "shell/dialogs/question.h"
#include "shell/frame/adddata.h"
#include "shell/frame/model_files.h"
#include "support/windows/window_test.h"

namespace brevak {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// The least window on the frame; each test says what its Start does.
class Probe : public ModuleWindow {
public:
    explicit Probe(Workspace& workspace) : ModuleWindow(workspace) {
        setWindowTitle("Brevak - Probe");
        setCentralWidget(new QWidget);
        new QVBoxLayout(centralWidget());
        auto* button = control<QPushButton>("btn_start");
        control<QLabel>("txt_status");
        auto* axes = control<Axes>("axes1");
        axes->setMinimumSize(400, 300);
        button->setEnabled(false);
        addDatasetPanel({.list = control<ListBox>("availabledatasets"),
                         .samples = control<QLabel>("txt_samples"),
                         .start = button,
                         .selected = [axes](const Dataset& dataset) {
                             Plot plot;
                             plot.add(Line{.y = dataset.matrix().col(0)});
                             axes->draw(plot);
                         }});
        on(button, [this] { start(); });
        onLoad(control<QPushButton>("loadfile"));
        copyOnClick(axes);
        SliderBox(*this, control<Slider>("slider"), control<QLineEdit>("edit"), [this] {
            ++changes;
        }).setLimits(1, 9);
    }

    Callback start;
    int changes = 0;

private:
    template <class Control>
    Control* control(const char* tag) {
        auto* made = new Control;
        made->setObjectName(tag);
        centralWidget()->layout()->addWidget(made);
        return made;
    }
};

/// A MAT-file of one compressed column of `count` zeros named x, which takes a while to read.
void writeLongColumn(const std::filesystem::path& path, std::uint32_t count) {
    const std::uint32_t array[] = {14, 48 + 8 * count, 6, 8,       6,   0, 5,
                                   8,  count,          1, 0x10001, 'x', 9, 8 * count};
    std::string input(reinterpret_cast<const char*>(array), sizeof(array));
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    std::string output(std::size_t{1} << 20U, '\0');
    std::string compressed;
    for (std::uint64_t left = std::uint64_t{8} * count;;) {
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = static_cast<uInt>(input.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = static_cast<uInt>(output.size());
            deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(output.data(), output.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (left == 0) break;
        input.assign(std::min<std::uint64_t>(left, output.size()), '\0');
        left -= input.size();
    }
    deflateEnd(&stream);
    const std::uint32_t tag[] = {0x4D490100, 15, static_cast<std::uint32_t>(compressed.size())};
    std::ofstream(path, std::ios::binary)
        << std::string(124, ' ') << std::string_view(reinterpret_cast<const char*>(tag), sizeof(tag))
        << compressed;
}

class Frame : public test::WindowTest {
protected:
    Frame() { add("first", arma::vec{1, 2, 3}); }

    void run(Window::Callback start) {
        probe.start = std::move(start);
        window.choose("availabledatasets", 0);
        window.press("btn_start");
    }

    Probe& probe = workspace.open<Probe>();
    test::Driver window{probe};
};

TEST_F(Frame, FollowsTheDatasetListAndSelectsWhatItLoads) {
    add("second", arma::mat());
    EXPECT_THAT(window.items("availabledatasets"), ElementsAre("first", "second"));
    EXPECT_EQ(window.chosen("availabledatasets"), 0);
    window.choose("availabledatasets", "second");  // the window's own step fails on it, silently
    EXPECT_EQ(window.text("txt_samples"), "0");

    user.answerFile(test::examplePath("iris.txt"));
    window.press("loadfile");
    EXPECT_EQ(window.text("availabledatasets"), "iris.txt");
    EXPECT_EQ(window.text("txt_samples"), "150");
    EXPECT_EQ(&workspace.open<Probe>(), &probe);

    workspace.brevakdata.clear();
    EXPECT_THAT(window.items("availabledatasets"), ElementsAre(" "));
}

TEST_F(Frame, ADatasetNameThatIsCutShowsWholeAsATooltip) {
    const std::string name = "a dataset with a name far longer than the list is wide.txt";
    add(name, arma::vec{1});
    auto& list = window.get<ListBox>("availabledatasets");
    list.setFixedWidth(120);
    test::settle();
    const auto tipAt = [&](int line) {
        const QPoint centre = list.visualRect(list.model()->index(line, 0)).center();
        QHelpEvent help(QEvent::ToolTip, centre, list.viewport()->mapToGlobal(centre));
        QApplication::sendEvent(list.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    EXPECT_EQ(tipAt(0), "");  // "first" shows whole
    EXPECT_EQ(tipAt(1), name);
}

TEST_F(Frame, AnErrorEndsOnlyItsCommand) {
    run([&] {
        const Waitbar bar(probe.progress(), "Working");
        throw std::runtime_error("It went wrong.");
    });
    EXPECT_THAT(user.messages(), ElementsAre("It went wrong."));
    EXPECT_FALSE(probe.busy());

    // A fault of the program, such as an index out of bounds, tells its text to the console alone.
    run([&] {
        arma::mat one(1, 1);
        one(1, 1) = 2;
    });
    EXPECT_THAT(user.messages(), ElementsAre("This command stopped on an internal error."));
}

TEST_F(Frame, ARunTakesNoOtherCommandAndClosingUnwindsIt) {
    int starts = 0;
    bool sawProgressWindow = false;
    run([&] {
        ++starts;
        Waitbar bar(probe.progress(), "Working");
        while (!probe.findChild<QDialog*>("waitbar")) bar.update(1, 2);
        sawProgressWindow = true;
        window.press("btn_start");
        QTest::keyClicks(&window.get<QLineEdit>("edit"), "5");
        EXPECT_EQ(window.text("edit"), "1");
        meanwhile([&] { window.close(); });
        for (;;) bar.update(1, 2);
    });
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(sawProgressWindow);
    EXPECT_EQ(workspace.find<Probe>(), nullptr);
    EXPECT_TRUE(workspace.selectors().empty());
}

TEST_F(Frame, ClosingTheProgressWindowStopsTheRunAndLeavesTheWindowOpen) {
    int barValue = -1;
    bool wentOn = false;
    run([&] {
        Waitbar bar(probe.progress(), "Working");
        QDialog* dialog = nullptr;
        for (double done = 3; !dialog; done = 3 - done) {  // forward and back again
            bar.update(done, 4);
            dialog = probe.findChild<QDialog*>("waitbar");
        }
        bar.update(1, 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));  // so that the bar is drawn again
        probe.progress().pulse();
        barValue = dialog->findChild<QProgressBar*>()->value();
        meanwhile([dialog] { dialog->close(); });
        for (;;) bar.update(4, 4);
        wentOn = true;
    });
    EXPECT_EQ(barValue, 75);
    EXPECT_FALSE(wentOn);
    EXPECT_TRUE(window.isOpen());
    EXPECT_FALSE(probe.busy());
    EXPECT_EQ(window.text("txt_status"), "Run stopped");

    // The next run is not stopped, nor is one whose bar was closed only as it ended.
    run([&] {
        {
            Waitbar bar(probe.progress(), "Working");
            QDialog* dialog = nullptr;
            while (!(dialog = probe.findChild<QDialog*>("waitbar"))) bar.update(1, 2);
            dialog->close();
        }
        probe.progress().pulse();
        wentOn = true;
    });
    EXPECT_TRUE(wentOn);
}

TEST_F(Frame, ClosingTheProgressWindowOfALongLoadLeavesTheListAndTheModelAsTheyWere) {
    const std::filesystem::path file = folder / "long.mat";
    writeLongColumn(file, 1U << 25U);  // 256 MB of numbers
    const std::vector<std::string> names = datasetNames();
    bool sawBar = false;
    // Until the bar is shown, each look at it holds the load up, so that it outlasts the delay of the bar
    // however quick the machine.
    std::function<void()> closeTheBarOnceShown = [&] {
        QTimer::singleShot(20, &probe, [&] {
            auto* bar = probe.findChild<QDialog*>("waitbar");
            if (!bar || !bar->isVisible()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                return closeTheBarOnceShown();
            }
            sawBar = true;
            test::Driver(*bar).screenshot("load_progress");
            bar->close();
        });
    };

    std::string line;
    for (int number = 0; number < 5; ++number) line += "1.25e+00 ";
    std::string text;
    for (int sample = 0; sample < 1'000'000; ++sample) text += line + '\n';
    for (const std::filesystem::path& data : {file, folder.write("long.txt", text)}) {
        sawBar = false;
        user.answerFile(data);
        closeTheBarOnceShown();
        window.press("loadfile");
        EXPECT_TRUE(sawBar) << data;
        EXPECT_EQ(datasetNames(), names);
        EXPECT_EQ(window.text("txt_status"), "Run stopped");
        window.get<QLabel>("txt_status").clear();
    }

    std::optional<arma::mat> model;
    sawBar = false;
    run([&] {
        user.answerFile(file);
        closeTheBarOnceShown();
        model = loadModel<arma::mat>(probe, "Open", "x", [](const arma::mat&) {});
    });
    EXPECT_TRUE(sawBar);
    EXPECT_FALSE(model);
    EXPECT_EQ(window.text("txt_status"), "Run stopped");
}

TEST_F(Frame, ALongCallRunsOnAWorkerWhileTheWindowsGoOn) {
    using namespace std::chrono_literals;
    const std::thread::id owner = std::this_thread::get_id();
    std::thread::id worker;
    int ticks = 0;
    bool barShown = false;
    bool otherInputTaken = false;
    int result = 0;
    QString committed;
    Window other;
    auto* controls = new QWidget;
    auto* button = new QPushButton("Another window's button");
    auto* edit = new QLineEdit;
    auto* layout = new QVBoxLayout(controls);
    layout->addWidget(button);
    layout->addWidget(edit);
    other.setCentralWidget(controls);
    other.on(
        button, [&] { otherInputTaken = true; }, Window::WhileBusy::Allow);
    other.on(edit, [&] { committed = edit->text(); });
    other.show();
    // Typed before the call and left uncommitted; the focus leaves the box while the call runs.
    edit->setFocus();
    QTest::keyClicks(edit, "12");
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 5) QTest::mouseClick(button, Qt::LeftButton);
        if (ticks == 6) edit->clearFocus();
        if (auto* bar = probe.findChild<QDialog*>("waitbar"); bar && bar->isVisible()) barShown = true;
    });
    run([&] {
        ticker.start(10);
        probe.progress().runLong([&] {
            worker = std::this_thread::get_id();
            std::this_thread::sleep_for(700ms);
            result = 42;
        });
        ticker.stop();
        // The progress window goes 0.2 s after the call, which had no bar of its own.
        std::this_thread::sleep_for(250ms);
        probe.progress().pulse();
        EXPECT_EQ(probe.findChild<QDialog*>("waitbar"), nullptr);
    });
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, owner);
    EXPECT_GE(ticks, 7);  // events were handled at least ten times a second
    EXPECT_TRUE(barShown);
    EXPECT_FALSE(otherInputTaken);  // a click on another window was dropped while the call ran
    // The edit that the call's guard refused is still pending, and its next commit is taken.
    EXPECT_EQ(committed, "");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(committed, "12");

    // The call's error comes back to the run, and ends it as any error does.
    run([&] { probe.progress().runLong([] { throw std::runtime_error("The call went wrong."); }); });
    EXPECT_THAT(user.messages(), ElementsAre("The call went wrong."));
}

// The panels of a decomposition: many calls on the worker, each shorter than the time between pulses, with or
// without a pulse before each. Each call has a bar of its own, and the series shows one progress window, as
// one call as long would.
TEST_F(Frame, ASeriesOfShortLongCallsHandlesEventsAndShowsOneProgressWindow) {
    using namespace std::chrono_literals;
    for (const bool pulses : {true, false}) {
        SCOPED_TRACE(pulses ? "pulses" : "no pulses");
        int ticks = 0;
        std::set<QDialog*> shown;
        int ticksHidden = 0;  ///< after the progress window first showed
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            auto* bar = probe.findChild<QDialog*>("waitbar");
            if (bar && bar->isVisible())
                shown.insert(bar);
            else if (!shown.empty())
                ++ticksHidden;
        });
        run([&] {
            ticker.start(10);
            for (int call = 0; call < 30; ++call) {
                if (pulses) probe.progress().pulse();
                probe.progress().runLong([] { std::this_thread::sleep_for(30ms); });
            }
            ticker.stop();
        });
        EXPECT_GE(ticks, 9);  // events were handled at least ten times a second of the 0.9 s
        EXPECT_EQ(shown.size(), 1U);
        EXPECT_EQ(ticksHidden, 0);
        // It goes with the run.
        EXPECT_EQ(probe.findChild<QDialog*>("waitbar"), nullptr);
    }
}

TEST_F(Frame, ClosingAWindowDuringALongCallTakesEffectWhenItReturns) {
    using namespace std::chrono_literals;
    for (const bool wholeWindow : {false, true}) {
        bool callEnded = false;
        bool wentOn = false;
        run([&] {
            if (wholeWindow) {
                meanwhile([&] { window.close(); });
            } else {
                closeProgressWindowOf(probe);
            }
            probe.progress().runLong([&] {
                std::this_thread::sleep_for(600ms);
                callEnded = true;
            });
            wentOn = true;
        });
        EXPECT_TRUE(callEnded);
        EXPECT_FALSE(wentOn);
        if (!wholeWindow) {
            EXPECT_EQ(window.text("txt_status"), "Run stopped");
        }
    }
    EXPECT_EQ(workspace.find<Probe>(), nullptr);
}

TEST_F(Frame, AProgressWindowClosedDuringALongCallSaysSoUntilTheRunHasStopped) {
    using namespace std::chrono_literals;
    std::atomic<bool> callEnded = false;
    QString saidWhileTheCallRan;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* bar = probe.findChild<QDialog*>("waitbar");
        if (!bar || !bar->isVisible() || callEnded) return;
        const auto* label = bar->findChild<QLabel*>();
        saidWhileTheCallRan = label->isVisible() ? label->text() : "";
        if (!saidWhileTheCallRan.isEmpty()) test::Driver(*bar).screenshot("stopping_progress");
    });
    bool wentOn = false;
    run([&] {
        watch.start(20);
        closeProgressWindowOf(probe);
        probe.progress().runLong([&] {
            std::this_thread::sleep_for(1000ms);
            callEnded = true;
        });
        wentOn = true;
    });
    watch.stop();
    EXPECT_EQ(saidWhileTheCallRan, "The run stops when the current step ends.");
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(probe.findChild<QDialog*>("waitbar"), nullptr);
    EXPECT_EQ(window.text("txt_status"), "Run stopped");
}

TEST_F(Frame, QuittingEndsACommandThatWaitsForADialog) {
    user.answerWith([](QDialog&) { Workspace::dismissAllWindows(); });
    run([&] {
        menudlg(probe, {{"Which?", {"a", "b"}}});
        ADD_FAILURE() << "The command went on.";
    });
    EXPECT_FALSE(window.isOpen());
}

TEST_F(Frame, DialogsAnswerToTheKeyboard) {
    const auto key = [this](Qt::Key code) {
        user.answerWith([code](QDialog& dialog) { QTest::keyClick(dialog.focusWidget(), code); });
    };
    for (const Qt::Key code : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape}) {
        const bool confirms = code != Qt::Key_Escape;
        key(code);
        EXPECT_EQ(brevakquestdlg(probe, "Sure?", "Quit", {"Yes", "No"}, "No"), confirms ? "No" : "");
        key(code);
        EXPECT_EQ(menudlg(probe, {{"Which?", {"a", "b"}}}), confirms ? QStringList{"a"} : QStringList{});
    }
}

TEST_F(Frame, AClickCopiesOnlyAPlotThatShowsSomething) {
    window.click("axes1");
    EXPECT_TRUE(test::windowsTitled(" Probe").empty());
    window.choose("availabledatasets", 0);
    window.click("axes1");
    ASSERT_EQ(test::windowsTitled(" Probe").size(), 1U);
    EXPECT_FALSE(test::windowsTitled(" Probe")[0].plot("axes").empty());
    EXPECT_GT(QGuiApplication::clipboard()->image().width(), 700);
}

TEST_F(Frame, ASliderAndItsBoxStayAlikeAndFireOnlyForTheUser) {
    EXPECT_EQ(probe.changes, 0);
    for (const auto& [typed, shown] : {std::pair{"4.4", "4"}, {"exit(1)", "4"}, {"99", "9"}}) {
        window.type("edit", typed);
        EXPECT_EQ(window.text("edit"), shown);
    }
    QTest::keyClick(&window.get<QLineEdit>("edit"), Qt::Key_Return);
    QTest::keyClick(&window.get<Slider>("slider"), Qt::Key_Left);
    EXPECT_EQ(window.text("edit"), "8");
    EXPECT_EQ(probe.changes, 3);
}

TEST_F(Frame, AResultIsAddedUnderAFreeNameOrReplacesItsNamesake) {
    user.answerText("FIRST");
    user.answer("Rename");
    user.answerText("First");
    user.answerText("second");
    adddata(probe, workspace, arma::vec{7});
    user.answerText("FIRST");
    user.answer("Replace");
    adddata(probe, workspace, arma::vec{8});
    user.answerText("second");
    user.answer("Rename");
    user.cancel();
    adddata(probe, workspace, arma::vec{9});
    // A blank answer adds nothing, at the first question and on renaming alike.
    for (const char* blank : {"", "  "}) {
        user.answerText(blank);
        adddata(probe, workspace, arma::vec{10});
        user.answerText("second");
        user.answer("Rename");
        user.answerText(blank);
        adddata(probe, workspace, arma::vec{11});
    }

    EXPECT_THAT(datasetNames(), ElementsAre("FIRST", "second"));
    EXPECT_EQ(workspace.brevakdata.at(0).matrix()[0], 8);
    EXPECT_EQ(lastDataset()[0], 7);
}

// A model's value is made apart from the windows, within the write, unless it is trained again with the
// window's progress, which only the window's thread may pulse; the file is the same in each case.
TEST_F(Frame, ASavedModelIsMadeWithinTheWriteUnlessItTrainsWithTheWindowsProgress) {
    const std::thread::id owner = std::this_thread::get_id();
    Record record;
    record.add("w", arma::mat(300, 4, arma::fill::value(0.5)));
    record.add("label", std::string("nodes"));
    const Value model(std::move(record));
    std::thread::id made;
    std::thread::id built;
    user.answerFile(folder / "given.mat");
    saveModel(probe, "Save As", "net", model);
    user.answerFile(folder / "made.mat");
    saveModel(probe, "Save As", "net", [&] {
        made = std::this_thread::get_id();
        return model;
    });
    user.answerFile(folder / "built.mat");
    saveModel(probe, "Save As", "net", [&](Progress& progress) {
        progress.pulse();
        built = std::this_thread::get_id();
        return model;
    });
    EXPECT_NE(made, owner);
    EXPECT_EQ(built, owner);
    // After the header's text, which holds the time.
    const std::string given = folder.read("given.mat").substr(116);
    EXPECT_EQ(folder.read("made.mat").substr(116), given);
    EXPECT_EQ(folder.read("built.mat").substr(116), given);
}

TEST_F(Frame, ModelFilesGetTheirExtensionAndAreCheckedOnLoading) {
    const auto load = [&](const char* variable) {
        user.answerFile(folder / "model.mat");
        return loadModel<double>(probe, "Open", variable, [](double) {});
    };
    user.answerFile(folder / "model");
    saveModel(probe, "Save As", "net", toValue(1));
    user.answerFile(folder / "model");
    user.answer("No");
    saveModel(probe, "Save As", "net", toValue(2));
    EXPECT_EQ(load("net"), 1);
    EXPECT_THAT([&] { load("res"); }, testing::ThrowsMessage<Misfit>(HasSubstr("no variable res")));
    // The model is converted and checked apart from the windows, and what the check refuses names the file.
    const std::thread::id owner = std::this_thread::get_id();
    std::thread::id checked = owner;
    user.answerFile(folder / "model.mat");
    EXPECT_THAT(
        [&] {
            loadModel<double>(probe, "Open", "net", [&](double) {
                checked = std::this_thread::get_id();
                throw Misfit("it is too small");
            });
        },
        testing::ThrowsMessage<Misfit>("model.mat does not fit this window: it is too small."));
    EXPECT_NE(checked, owner);

    // A failure keeps the window's text and adds the file and the system's reason.
    user.answerFile(folder / "missing/model");
    const auto failed = savexml(
        probe, "Data", [] { return toValue(1); }, "Not exported.");
    ASSERT_TRUE(failed && *failed);
    EXPECT_EQ(failed->value().toStdString(), "Not exported.\n\n" + (folder / "missing/model.xml").string() +
                                                 ": Cannot write the file. No such file or directory.");
    user.answerFile(folder / "model");
    const auto written = savexml(
        probe, "Data", [] { return toValue(1); }, "Not exported.");
    EXPECT_TRUE(written && !*written);
    user.cancel();
    EXPECT_EQ(savexml(
                  probe, "Data", [] { return toValue(1); }, "Not exported."),
              std::nullopt);
}

}  // namespace
}  // namespace brevak
