#include <QtWidgets>
#include <cstring>

#include "app/modules.h"
#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "platform/files/xml.h"
#include "support/windows/any_module.h"
#include "support/windows/window_test.h"
#include "visual/windows/visual_windows.h"

// Every module window, worked without knowing it, on data and texts that it cannot use. Whatever it does with
// them must end in a result or a message: no crash, no hang, nothing lost.

namespace brevak {

void PrintTo(const Module& module, std::ostream* out) {
    *out << module.tag;
}

namespace {

/// Twelve flowers, four of each class.
arma::mat fewFlowers() {
    return test::example("iris.txt").rows(arma::regspace<arma::uvec>(0, 13, 149));
}

std::map<std::string, arma::mat> badDatasets() {
    const arma::mat good = fewFlowers();
    const auto changed = [&](const std::function<void(arma::mat&)>& change) {
        arma::mat data = good;
        change(data);
        return data;
    };
    const arma::vec upperHalf = arma::conv_to<arma::vec>::from(arma::regspace(1, 12) > 6);
    return {{"empty", {}},
            {"no rows", arma::mat(0, 5)},
            {"one row", good.row(0)},
            {"one column", good.col(4)},
            {"constant column", changed([](arma::mat& data) { data.col(1).fill(2); })},
            {"NaN and Inf", changed([](arma::mat& data) {
                 data(1, 0) = data(3, 4) = arma::datum::nan;
                 data(2, 1) = arma::datum::inf;
             })},
            {"NaN input", changed([](arma::mat& data) { data(1, 0) = arma::datum::nan; })},
            {"one class", changed([](arma::mat& data) { data.col(4).ones(); })},
            {"labels 0 and 1", changed([&](arma::mat& data) { data.col(4) = upperHalf; })},
            {"labels 2 and 4", changed([&](arma::mat& data) { data.col(4) = 2 + 2 * upperHalf; })},
            {"label 1e9", changed([](arma::mat& data) { data(11, 4) = 1e9; })}};
}

class AnyWindow : public test::WindowTest, public testing::WithParamInterface<Module> {
protected:
    AnyWindow() { user.otherwise(test::obliging(folder.path())); }
    ~AnyWindow() override { user.messages(); }

    test::AnyModule openModule() {
        const test::AnyModule window(workspace, GetParam());
        window.prepare();
        return window;
    }

    /// Starts every mode, and after each works every view and command.
    void workEverything(const test::AnyModule& window) {
        for (int mode = 0; mode < window.modeCount(); ++mode) {
            window.start(mode);
            window.chooseEveryView();
            window.pressEveryCommand();
        }
        EXPECT_FALSE(window.window().busy());
    }

    void closeAll() {
        Workspace::dismissAllWindows();
        test::settle();
    }
};

TEST_P(AnyWindow, BearsHavingNoDataset) {
    workEverything(openModule());
}

TEST_P(AnyWindow, BearsBadDataBeforeAndAfterAGoodRun) {
    for (const auto& [name, data] : badDatasets()) {
        SCOPED_TRACE(name);
        workspace.brevakdata.clear();
        add("good", fewFlowers());
        add(name, data);
        const test::AnyModule window = openModule();
        if (!window.hasDatasets()) return;
        window.start(0);
        window.selectDataset(0);
        window.start(0);
        window.selectDataset(1);
        workEverything(window);

        EXPECT_TRUE(test::near(workspace.brevakdata.at(0).matrix(), fewFlowers()));
        EXPECT_TRUE(test::near(workspace.brevakdata.at(1).matrix(), data));
        closeAll();
    }
}

TEST_P(AnyWindow, BearsNonsenseInEachBox) {
    add("good", fewFlowers());
    const test::AnyModule window = openModule();
    window.start(0);
    for (const std::string& box : window.editBoxes()) {
        const std::string sound = window.text(box);
        for (const char* nonsense : {"", "exit(1)", "NaN", "-1e300", "0", "2.5", "1 2"}) {
            SCOPED_TRACE(box + " = " + nonsense);
            if (!window.enabled(box)) break;
            window.type(box, nonsense);
            window.start(0);
        }
        if (window.enabled(box)) window.type(box, sound);
    }
    window.chooseEveryView();
}

TEST_P(AnyWindow, RefusesForeignAndDamagedModelFilesAndKeepsItsModel) {
    add("good", fewFlowers());
    const test::AnyModule window = openModule();
    const auto [load, save] = window.modelCommands();
    if (load.empty()) return;
    const auto savedModel = [&, save = save] {
        std::filesystem::remove(folder / "own.mat");
        user.answerFile(folder / "own.mat");
        window.press(save);
        return readMatFile(folder / "own.mat").at(0);
    };
    window.start(0);
    const Variable own = savedModel();

    Record foreign;
    foreign.add("net", Record{});
    foreign.add("w", std::string("weights"));
    writeMatFile(folder / "other_kind.mat", {{own.name, foreign}});
    writeMatFile(folder / "other_name.mat", {{"other", foreign}});
    const std::string bytes = folder.read("own.mat");
    folder.write("damaged.mat", bytes.substr(0, bytes.size() - 9));
    for (const char* file : {"other_kind.mat", "other_name.mat", "damaged.mat"}) {
        user.messages();
        user.answerFile(folder / file);
        window.press(load);
        EXPECT_THAT(user.messages(), testing::SizeIs(1)) << file;
    }
    // One that cannot be opened says why, as any file does.
    std::filesystem::create_directory(folder / "folder.mat");
    user.answerFile(folder / "folder.mat");
    window.press(load);
    EXPECT_THAT(user.messages(), testing::ElementsAre(testing::HasSubstr(std::string("folder.mat: ") +
                                                                         std::strerror(EISDIR))));
    EXPECT_EQ(xml_format(savedModel().value, "model"), xml_format(own.value, "model"));
}

TEST_P(AnyWindow, SaysWhyItsModelCannotBeSaved) {
    add("good", fewFlowers());
    const test::AnyModule window = openModule();
    const auto [load, save] = window.modelCommands();
    if (load.empty()) return;
    window.start(0);
    user.messages();
    for (const auto& [file, reason, shown] : saveToUnwritableFiles(window, save, "model.mat")) {
        // A model of a few numbers fits on what is left of the disk.
        if (shown.empty() && std::filesystem::exists(file)) continue;
        // The window's own text, then the file and the system's reason.
        EXPECT_THAT(shown, testing::ElementsAre(testing::AllOf(testing::HasSubstr("\n\n" + file.string()),
                                                               testing::HasSubstr(reason))))
            << file;
    }
    user.answerFile(folder / "absent/model.mat");
    {
        // Not on a full disk, which the picture would not fit on.
        const test::MessagePictures picture(std::string(GetParam().tag) + "_save_failure");
        window.press(save);
    }
    user.messages();
}

TEST_P(AnyWindow, CanBeClosedDuringARun) {
    add("long", test::overlappingClasses(1500));
    for (int mode = 0, modes = 1; mode < modes; ++mode) {
        const test::AnyModule window = openModule();
        modes = window.modeCount();
        meanwhile([] { Workspace::dismissAllWindows(); });
        window.start(mode);
        EXPECT_FALSE(window.isOpen());
    }
    EXPECT_TRUE(workspace.selectors().empty());
    EXPECT_EQ(datasetNames().at(0), "long");
}

/// The modules, and the second panel of the two-dimensional plots.
std::vector<Module> everyWindow() {
    std::vector<Module> all = modules();
    all.push_back({"MultiPlotting", [](Workspace& workspace) {
                       test::Driver(visual::v2d2(workspace)).press("MultiPlotting");
                   }});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Modules, AnyWindow, testing::ValuesIn(everyWindow()),
                         [](const auto& info) { return std::string(info.param.tag); });

}  // namespace
}  // namespace brevak
