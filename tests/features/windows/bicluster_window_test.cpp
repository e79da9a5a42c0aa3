#include "features/windows/bicluster_window.h"

#include "support/windows/window_test.h"

namespace brevak::features {
namespace {

using namespace test;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

struct BiclusterWindowTest : WindowTest {
    Driver clusterOneOddRow() {
        add("odd", {{0, 1, 2, 3, 4, 0},
                    {0, 2, 3, 4, 5, 0},
                    {0, 3, 4, 5, 6, 0},
                    {0, 9, 1, 7, 2, 0},
                    {0, 4, 5, 6, 7, 0}});
        const Driver window = open<BiclusterWindow>();
        window.type("edit_range1", "2");
        window.press("btn_start");
        return window;
    }
};

TEST_F(BiclusterWindowTest, DrawsAnyStepInEitherView) {
    addExample("wine.txt");
    const Driver window = open<BiclusterWindow>();
    window.press("btn_start");
    EXPECT_EQ(window.text("txt_status"), "Clustering Finished");
    EXPECT_EQ(window.text("menu_clusters"), "71");
    EXPECT_EQ(window.plot("biclusteraxes").count<Line>(), 107);
    EXPECT_THAT(window.plot("biclusteraxes").x.ticks->labels,
                ElementsAre("3", "6", "7", "8", "9", "11", "12"));
    window.screenshot("biclustergui");

    window.choose("menu_clusters", " 1");
    window.press("btn_reset");
    EXPECT_TRUE(window.plot("biclusteraxes").empty());
    window.choose("menu_visualise", 1);
    EXPECT_EQ(window.plot("biclusteraxes").get<Cells>().values.n_rows, 177);
    window.screenshot("biclustergui_heat_map");
}

TEST_F(BiclusterWindowTest, ClosingTheProgressWindowStopsARunAndKeepsTheLastResult) {
    const Driver window = clusterOneOddRow();
    add("wide", arma::randu(500, 5'000));
    window.choose("availabledatasets", 1);
    window.type("edit_range2", "5000");
    window.type("edit_threshold", "0");
    closeProgressWindowOf(window.window(), "biclustergui_running");
    window.press("btn_start");
    EXPECT_EQ(window.text("txt_status"), "Run stopped");
    EXPECT_EQ(window.text("menu_clusters"), "1");
    EXPECT_EQ(window.plot("biclusteraxes").count<Line>(), 4);
    window.screenshot("biclustergui_stopped");
}

TEST_F(BiclusterWindowTest, SavesRowsAndThenColumns) {
    const Driver window = clusterOneOddRow();
    user.answerFile(folder / "rows");
    user.answerFile(folder / "columns.dat");
    window.press("mSavecluster");
    EXPECT_THAT(user.messages(), ElementsAre(StartsWith("The Final Cluster Rows data is now saved in /"),
                                             StartsWith("The Final Cluster Columns data is now saved in /")));
    EXPECT_EQ(folder.read("rows.txt"), "1.000000e+00 \n2.000000e+00 \n3.000000e+00 \n5.000000e+00 \n");
    EXPECT_EQ(folder.read("columns.dat"), "1.000000e+00 \n2.000000e+00 \n3.000000e+00 \n4.000000e+00 \n");
}

TEST_F(BiclusterWindowTest, KeepsTheLastResultWhenARunFindsNothingOrFails) {
    const std::string countFromOne =
        "setting. \n\nThe variable range must consist of column numbers, which count from 1.";
    const struct {
        std::string first, threshold, message, status, reason;
    } cases[] = {
        {"5", "0.1", "Variable Range setting", "Clustering..", "try again"},
        {"2", "", "No cluster is found", "Clustering..", "threshold."},
        {"0", "0.1", "Error on processing data", "Error occured during operation", countFromOne},
        {"x", "0.1", "Error on processing data", "Error occured during operation", countFromOne},
        {"2", "-1", "Error on processing data", "Error occured during operation",
         "setting. \n\nA single row or column is left, and the threshold has not been reached."},
    };
    const Driver window = clusterOneOddRow();
    for (const auto& [first, threshold, message, status, reason] : cases) {
        window.type("edit_range1", first);
        window.type("edit_threshold", threshold);
        window.press("btn_start");
        EXPECT_THAT(user.messages(), ElementsAre(AllOf(StartsWith(message), EndsWith(reason))));
        EXPECT_EQ(window.text("txt_status"), status);
        window.choose("menu_visualise", 0);
        EXPECT_EQ(window.plot("biclusteraxes").count<Line>(), 4);
    }
}

}  // namespace
}  // namespace brevak::features
