#include "optimise/classifier/windows/classifier_optimisers.h"

#include <QTabWidget>
#include <QTimer>

#include "optimise/classifier/tuning_problem.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"
#include "shell/frame/model_files.h"
#include "support/windows/window_test.h"

namespace brevak::optimise {
namespace {

using test::Driver;
using testing::ElementsAre;
using testing::HasSubstr;

struct Tags {
    std::string name;
    Window& (*open)(Workspace&);
    std::string generations, separate, repeated, ratio, extend, best, status, load, clear, pause, minfield;
    std::vector<std::string> firstThreeEvolve, help;
};

const Tags strategyTags{"es",
                        es,
                        "edit2",
                        "checkbox3",
                        "checkbox2",
                        "edit7",
                        "checkbox5",
                        "text28",
                        "text45",
                        "LoadN",
                        "ClearN",
                        "pushbutton5",
                        "edit31",
                        {"radiobutton6", "radiobutton7", "radiobutton8"},
                        {"Documentation", "About", "About1", "Documentation1"}};
const Tags geneticTags{"ga",
                       ga,
                       "edit1",
                       "checkbox6",
                       "checkbox5",
                       "edit13",
                       "checkbox4",
                       "text23",
                       "text52",
                       "loadN",
                       "CNetwork",
                       "pushbutton4",
                       "edit19",
                       {"radiobutton1", "radiobutton2", "radiobutton3"},
                       {"Documentation", "About", "Documentation1"}};

class EcfOptimiser : public test::WindowTest, public testing::WithParamInterface<Tags> {
protected:
    EcfOptimiser() { window.type(tags.generations, "4"); }

    ecos::EcfNetwork savedNetwork() {
        user.answerFile(folder / "best");
        window.press("SaveN");
        return fromValue<ecos::EcfNetwork>(readVariable(folder / "best.mat", "res"));
    }

    const Tags& tags = GetParam();
    Driver window{tags.open(workspace)};
};

TEST_P(EcfOptimiser, ADatasetNameThatIsCutShowsWholeAsATooltip) {
    const std::string name(150, 'n');
    add(name, arma::mat(4, 3));
    add("short", arma::mat(4, 3));
    test::settle();
    for (const char* popup : {"availabledatasets1", "availabledatasets2", "availabledatasets3"}) {
        window.choose(popup, name);
        EXPECT_EQ(window.tooltip(popup), name) << popup;
        window.choose(popup, "short");
        EXPECT_EQ(window.tooltip(popup), "") << popup;
    }
}

TEST_P(EcfOptimiser, ScoresATwoEpochNetworkWhenOnlyMofnEvolves) {
    const auto [held, training] = split(test::example("wine.txt"), 50, workspace.random);
    add("training", training);
    add("test", held);
    window.press(tags.separate);
    window.choose("availabledatasets3", "test");
    for (const std::string& tag : tags.firstThreeEvolve) window.press(tag);
    window.press("pushbutton1");

    const ecos::EcfNetwork net =
        ecos::ecf41(training, {.maxfield = 0.6, .minfield = 0.01, .epochs = 2, .mf = 2});
    const ecos::ClassSummary counts = ecos::summaryn(ecos::ecf41s(held, net), held, 3);
    EXPECT_EQ(window.text(tags.best),
              num2str(std::floor(arma::accu(counts.correct / counts.event) / 3 * 10000) / 100));
    EXPECT_EQ(window.text(tags.minfield), "0.01");
    EXPECT_EQ(savedNetwork().rn, net.rn);
}

TEST_P(EcfOptimiser, ShowsMeansOverRepeatsAndTheBestMask) {
    addExample("wine.txt");
    window.screenshot(tags.name + "_new");
    EXPECT_EQ(window.plot("axes1").y.label, "Score(%)");
    window.type(tags.generations, "12");
    window.press(tags.repeated);
    window.press(tags.extend);
    window.press("pushbutton1");

    EXPECT_EQ(window.plot("axes1").y.label, "Score(%)");
    const arma::vec record = window.plot("axes1").get<Line>().y;
    ASSERT_EQ(record.n_elem, 12U);
    EXPECT_THAT(record.back(), testing::AllOf(testing::Gt(85), testing::Le(100)));
    EXPECT_EQ(window.text(tags.best), num2str(record.back()));
    EXPECT_EQ(window.plot("axes3").get<Cells>().values.n_cols, 13U);
    EXPECT_NE(window.text(tags.minfield), "0.01");
    EXPECT_EQ(window.text(tags.status), "No Network Loaded");
    window.screenshot(tags.name);
    window.get<QTabWidget>("pages").setCurrentIndex(1);
    window.screenshot(tags.name + "_notes");
    for (const std::string& tag : tags.help) window.press(tag);
    EXPECT_EQ(pages.opened.size(), tags.help.size());
}

TEST_P(EcfOptimiser, TrainsALoadedNetworkFurther) {
    addExample("iris.txt");
    addExample("wine.txt");
    window.press("pushbutton1");
    const arma::uword learned = savedNetwork().TrainSap;
    std::filesystem::rename(folder / "best.mat", folder / "start.mat");

    window.press(tags.extend);
    user.answerFile(folder / "start.mat");
    window.press(tags.load);
    EXPECT_FALSE(window.checked(tags.extend) || window.enabled(tags.extend));
    window.press("pushbutton1");
    EXPECT_EQ(window.text(tags.status), "Network Loaded");
    EXPECT_EQ(savedNetwork().TrainSap, 2 * learned);

    window.choose("availabledatasets1", "wine.txt");
    window.press("pushbutton1");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("inputs in the loaded network")));
    window.press(tags.clear);
    window.press("pushbutton1");
    EXPECT_TRUE(window.enabled(tags.extend));
}

TEST_P(EcfOptimiser, SaysWhatIsMissing) {
    window.press("SaveN");
    window.press("pushbutton1");
    addExample("mackey_glass.txt");
    window.press("pushbutton1");
    window.type(tags.ratio, "99.5");
    window.press("pushbutton1");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("nothing to save"), HasSubstr("No dataset"),
                                             HasSubstr("Classification data"), HasSubstr("% Data Used")));
}

TEST_P(EcfOptimiser, EndsAPausedSearchWhenClosed) {
    addExample("wine.txt");
    window.type(tags.generations, "1000000");
    meanwhile([&] {
        window.press(tags.pause);
        workspace.brevakdata.clear();
        QTimer::singleShot(20, [&] {
            EXPECT_THAT(window.text(tags.status), testing::AnyOf("Training...", "Testing..."));
            window.close();
        });
    });
    window.press("pushbutton1");
    EXPECT_FALSE(window.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Both, EcfOptimiser, testing::Values(strategyTags, geneticTags),
                         [](const auto& info) { return info.param.name; });

class FeatureMask : public test::WindowTest {
protected:
    /// Only the second input tells the classes apart, and the others drown it.
    FeatureMask() {
        data.col(3) = arma::repelem(arma::vec{1, 2, 3, 4, 5, 6, 7, 8}, 10, 1);
        data.col(1) = data.col(3);
        add("noisy", data);
    }

    arma::mat data = workspace.random.uniformMatrix(80, 4);
};

TEST_F(FeatureMask, IsSavedAsAFile) {
    const Driver window(es(workspace));
    window.press("checkbox5");
    window.press("pushbutton1");
    user.answerFile(folder / "mask");
    window.press("SaveFeat");
    EXPECT_EQ(folder.read("mask.txt"), "0.000000e+00 1.000000e+00 0.000000e+00 \n");
}

TEST_F(FeatureMask, AndTheNetworkThatCannotBeWrittenAreReportedWithTheReason) {
    const Driver window(es(workspace));
    window.press("checkbox5");
    window.press("pushbutton1");
    for (const auto& [command, text] : {std::pair{"SaveFeat", "Saving the selected features has failed."},
                                        {"SaveN", "Saving the network file has failed."}}) {
        for (const auto& [file, reason, shown] : saveToUnwritableFiles(window, command, "file.mat")) {
            // A mask of a few numbers fits on what is left of the disk.
            if (shown.empty() && std::filesystem::remove(file)) continue;
            EXPECT_THAT(shown, ElementsAre(testing::AllOf(
                                   testing::StartsWith(std::string(text) + "\n\n" + file.string()),
                                   HasSubstr(reason))))
                << command << " " << file;
        }
    }
}

TEST_F(FeatureMask, MakesDatasets) {
    const Driver window(ga(workspace));
    window.press("FeatSave");
    EXPECT_THAT(user.messages(), ElementsAre("There is nothing to save until a search has finished."));
    window.press("checkbox4");
    window.press("pushbutton1");
    user.answerText("numbers");
    window.press("FeatLabelSave");
    EXPECT_THAT(lastDataset(), ElementsAre(2));

    window.press("checkbox6");
    user.answerText("training");
    user.answerText("test");
    window.press("FeatSave");
    EXPECT_EQ(workspace.brevakdata.size(), 4U);
    EXPECT_TRUE(test::near(lastDataset(), data.cols(arma::uvec{1, 3})));
}

}  // namespace
}  // namespace brevak::optimise
