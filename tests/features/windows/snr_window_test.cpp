#include "features/windows/snr_window.h"

#include "support/windows/window_test.h"

namespace brevak::features {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::StartsWith;

using SnrWindowTest = WindowTest;

TEST_F(SnrWindowTest, RanksAndSavesTheBestVariables) {
    addExample("iris.txt");
    const Driver window = open<SnrWindow>();
    window.press("btn_start");
    EXPECT_EQ(window.text("txt_status"), "SNR Calculation Finished");
    EXPECT_THAT(window.plot("snraxes").x.ticks->labels, ElementsAre("3", "4", "1", "2"));
    EXPECT_EQ(window.plot("snraxes").x.limits, (Range{0.5, 1.5}));

    window.type("edit_threshold", "2.6");
    EXPECT_EQ(window.plot("snraxes").x.limits, (Range{0.5, 3.5}));
    user.answerText("two");
    window.press("btn_save");
    EXPECT_TRUE(near(lastDataset(), example("iris.txt").tail_cols(3)));

    window.type("edit_threshold", "5");
    EXPECT_EQ(window.text("edit_threshold"), "4");
    user.answerText("numbers");
    window.press("mSaveLabels");
    EXPECT_TRUE(near(lastDataset(), arma::vec{3, 4, 1, 2}));
    window.screenshot("snrgui");
}

TEST_F(SnrWindowTest, KeepsTheLastRankingBeyondAFailureAndTheWindow) {
    addExample("iris.txt");
    add("no class 1", {{1, 2, 2}, {3, 5, 2}, {4, 4, 3}});
    const Driver window = open<SnrWindow>();
    window.press("FileSave");
    EXPECT_THAT(user.messages(), ElementsAre(StartsWith("No variables have been ranked")));

    window.choose("availabledatasets", 0);
    window.press("btn_start");
    window.choose("availabledatasets", 1);
    window.press("btn_start");
    EXPECT_THAT(user.messages(), ElementsAre(StartsWith("Error on processing data.")));
    EXPECT_EQ(window.text("txt_status"), "Calculating SNR Value");

    window.close();
    user.answerText("best");
    open<SnrWindow>().press("mSaveLabels");
    EXPECT_TRUE(near(lastDataset(), arma::vec{3}));
}

}  // namespace
}  // namespace brevak::features
