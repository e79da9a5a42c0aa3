#include "projection/windows/lda_window.h"
#include "projection/windows/pca_window.h"
#include "support/windows/window_test.h"

namespace brevak::projection {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::StartsWith;

struct ProjectionWindows : WindowTest {
    template <class W>
    Driver analyse(const arma::mat& data) {
        add("data", data);
        const Driver window = open<W>();
        window.choose("availabledatasets", static_cast<int>(workspace.brevakdata.size()) - 1);
        window.press("btn_start");
        return window;
    }

    arma::mat saved(const Driver& window, const std::string& command) {
        user.answerText("saved " + std::to_string(workspace.brevakdata.size()));
        window.press(command);
        return lastDataset();
    }

    const arma::mat iris = example("iris.txt");
};

TEST_F(ProjectionWindows, PcaDrawsAndSavesTheLastRun) {
    const Driver window = analyse<PcaWindow>(iris);
    window.screenshot("pcagui_first_run");
    EXPECT_EQ(window.text("txt_status"), "Process Finished.");
    EXPECT_NEAR(window.plot("pcaaxes3").get<Bars>().heights(0), 92.4619, 1e-4);

    window.type("edit_nvector", "1.6");
    window.press("chk_output");
    const arma::mat vectors = saved(window, "mSavePC");
    ASSERT_EQ(arma::size(vectors), arma::size(4, 2));
    const arma::mat projected = iris.head_cols(4) * vectors;
    EXPECT_TRUE(near(window.plot("pcaaxes2").get<Markers>().y, projected.col(1)));
    window.slide("slider_PC", 2);
    EXPECT_TRUE(near(window.plot("pcaaxes4").get<Bars>().heights, vectors.col(1)));

    window.press("btn_reset");
    EXPECT_EQ(window.text("txt_shown"), "-");
    EXPECT_TRUE(window.plot("pcaaxes2").empty());
    EXPECT_FALSE(window.enabled("slider_px"));
    EXPECT_TRUE(near(saved(window, "mSave_PCA"), arma::join_rows(projected, iris.col(4))));

    window.press("btn_start");
    EXPECT_EQ(saved(window, "mSave_PCA").n_cols, 1);
    EXPECT_EQ(window.plot("pcaaxes3").get<Bars>().heights.n_elem, 5);
}

TEST_F(ProjectionWindows, PcaOffersEveryVectorOfWideData) {
    // The last column is the output, which is not analysed.
    const arma::mat wide = Random(5).normalMatrix(20, 301);
    const arma::mat inputs = wide.head_cols(300);
    const Driver window = analyse<PcaWindow>(wide);
    EXPECT_EQ(window.text("txt_status"), "Process Finished.");
    window.slide("slider_PC", 300);
    window.screenshot("pcagui_wide");
    const arma::vec last = window.plot("pcaaxes4").get<Bars>().heights;
    window.type("edit_nvector", "300");
    const arma::mat vectors = saved(window, "mSavePC");
    ASSERT_EQ(arma::size(vectors), arma::size(300, 300));
    EXPECT_TRUE(near(vectors.t() * vectors, arma::eye(300, 300), 1e-12));
    EXPECT_TRUE(near(vectors.col(299), last));
    window.slide("slider_px", 300);
    EXPECT_TRUE(near(window.plot("pcaaxes2").get<Markers>().x, inputs * vectors.col(299)));
}

TEST_F(ProjectionWindows, PcaRedrawsEachSpaceWithTheOptionsOfTheMoment) {
    const Driver window = analyse<PcaWindow>(iris);
    window.press("chk_output");
    window.press("chk_class");
    EXPECT_TRUE(window.checked("chk_output"));
    window.type("edit_ox", "9");
    EXPECT_EQ(window.plot("pcaaxes1").x.label, "Variable 5");
    EXPECT_EQ(window.plot("pcaaxes1").count<Markers>(), 3);
    EXPECT_EQ(window.plot("pcaaxes2").count<Markers>(), 1);

    window.press("chk_osample");
    window.type("edit_size", "49");
    EXPECT_EQ(window.plot("pcaaxes1").get<Markers>().size, markerSizeForArea(25));
    window.choose("menu_style", "s");
    EXPECT_EQ(window.plot("pcaaxes2").get<Markers>(2).symbol, Symbol::Square);
    EXPECT_EQ(window.plot("pcaaxes2").get<Markers>(2).size, markerSizeForArea(49));
    EXPECT_TRUE(window.plot("pcaaxes1").get<Texts>().visible);
    EXPECT_FALSE(window.plot("pcaaxes2").get<Texts>().visible);
    EXPECT_EQ(window.plot("pcaaxes1").get<Texts>().texts.at(6), "  7");
    window.slide("slider_ox", 3);
    window.slide("slider_PC", 2);
    window.press("chk_fill");
    window.screenshot("pcagui");
}

// A run that is stopped during its decomposition, or that fails before it has a projection, leaves the last
// projection, which the saves export, and the window shows that projection again, naming its dataset while
// the list selects another.
TEST_F(ProjectionWindows, AStoppedOrFailedRunShowsTheProjectionThatTheWindowKeeps) {
    add("iris", iris);
    const Driver window = open<PcaWindow>();
    EXPECT_EQ(window.text("txt_shown"), "-");
    window.choose("availabledatasets", "iris");
    window.press("btn_start");
    const arma::mat projection = saved(window, "mSave_PCA");
    const auto showsIris = [&] {
        EXPECT_EQ(window.text("txt_shown"), "iris");
        EXPECT_TRUE(near(window.plot("pcaaxes1").get<Markers>().x, iris.col(0)));
        EXPECT_TRUE(near(window.plot("pcaaxes2").get<Markers>().x, projection.col(0)));
        EXPECT_NEAR(window.plot("pcaaxes3").get<Bars>().heights(0), 92.4619, 1e-4);
        for (const char* control : {"slider_ox", "slider_px", "chk_psample", "slider_nvector", "slider_PC"})
            EXPECT_TRUE(window.enabled(control)) << control;
        EXPECT_TRUE(near(saved(window, "mSave_PCA"), projection));
    };

    // Long enough on any cores to outlast the progress window's delay: its decomposition alone takes seconds
    // on one.
    add("large", Random(2).normalMatrix(2500, 2500));
    window.choose("availabledatasets", static_cast<int>(workspace.brevakdata.size()) - 1);
    closeProgressWindowOf(window.window(), "pcagui_running");
    window.press("btn_start");
    EXPECT_EQ(window.text("txt_status"), "Run stopped");
    EXPECT_EQ(window.text("txt_samples"), "2500");  // the list still selects the stopped run's dataset
    window.screenshot("pcagui_stopped");
    showsIris();
    window.slide("slider_px", 3);
    EXPECT_EQ(window.plot("pcaaxes2").x.label, "Principle Component 3");

    for (const arma::mat& data : {arma::mat{1, 2, 3}, arma::mat{{1, 2, 3}, {arma::datum::nan, 5, 6}}}) {
        analyse<PcaWindow>(data);
        EXPECT_THAT(user.messages(), ElementsAre(StartsWith("Error while processing data.")));
        EXPECT_EQ(window.text("txt_status"), "Error Occured");
        showsIris();
    }
}

TEST_F(ProjectionWindows, LdaDrawsByClassAndSavesWithoutTheLabels) {
    const Driver window = analyse<LdaWindow>(example("wine.txt"));
    EXPECT_EQ(window.text("txt_shown"), "data");
    EXPECT_EQ(window.plot("ldaaxes2").x.label, "Eigen Vector 1");
    EXPECT_EQ(window.plot("ldaaxes2").get<Markers>(1).colour, colours::blue);
    window.slide("slider_PC", 13);
    EXPECT_EQ(window.plot("ldaaxes4").x.label, "Principle Component No.13");
    window.screenshot("ldagui2");

    window.slide("slider_px", 14);
    EXPECT_EQ(window.plot("ldaaxes2").x.label, "Principle Component 14");
    EXPECT_EQ(window.plot("ldaaxes2").get<Markers>(2).x(0), 3);
    window.type("edit_nvector", "99");
    EXPECT_EQ(arma::size(saved(window, "mSave_PCA")), arma::size(178, 13));
}

TEST_F(ProjectionWindows, LdaDrawsEverySampleWhateverItsWholeLabel) {
    const Driver window = analyse<LdaWindow>({{1, 0}, {2, 0}, {5, 1}, {7, 1}});
    EXPECT_EQ(window.plot("ldaaxes1").get<Markers>(0).colour, colours::red);
    EXPECT_EQ(window.plot("ldaaxes1").get<Markers>(1).colour, colours::cyan);
    analyse<LdaWindow>({{1, -1e308}, {2, -1e308}, {5, 1e308}, {7, 1e308}});
    EXPECT_EQ(window.plot("ldaaxes2").count<Markers>(), 2);
}

TEST_F(ProjectionWindows, LdaStopsAtLabelsThatAreNoClasses) {
    for (const arma::vec& labels : {arma::vec{1, 1, 2, 2.5},
                                    {1, 1, 2, arma::datum::inf},
                                    {1, 1, 2, arma::datum::nan},
                                    {0.1, 0.2, 0.3, 0.4}}) {
        const Driver window = analyse<LdaWindow>(arma::join_rows(arma::vec{1, 2, 5, 7}, labels));
        EXPECT_THAT(user.messages(), ElementsAre("This data does not contain the output class column"));
        EXPECT_EQ(window.text("txt_status"), "Processing..");
        EXPECT_TRUE(window.plot("ldaaxes1").empty());
    }
}

TEST_F(ProjectionWindows, SavesWarnBeforeTheFirstRun) {
    const Driver window = open<LdaWindow>();
    for (const char* command : {"mSave_PCA", "mSavePC", "mSaveDiscriminant"}) window.press(command);
    EXPECT_THAT(user.messages(), ElementsAre(StartsWith("LDA data is not available"),
                                             StartsWith("Eigen Matrix is not available"),
                                             StartsWith("Discriminant data is not available")));
}

}  // namespace
}  // namespace brevak::projection
