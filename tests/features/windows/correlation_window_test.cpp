#include "features/windows/correlation_window.h"

#include "features/windows/plots.h"
#include "support/windows/window_test.h"

namespace brevak::features {
namespace {

using namespace test;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

struct CorrelationWindowTest : WindowTest {
    Driver correlate(const std::string& name) {
        addExample(name);
        const Driver window = open<CorrelationWindow>();
        start(window);
        return window;
    }

    void start(const Driver& window) {
        window.press("btn_start");
        EXPECT_THAT(user.messages(), Contains("Correlation Coefficient calculation is now finished. "));
    }
};

TEST_F(CorrelationWindowTest, ListsBothMatricesInTurnAndSavesThem) {
    const Driver window = correlate("iris.txt");
    EXPECT_THAT(window.items("availabledatasets"), ElementsAre("iris.txt"));
    window.press("btn_switch");
    EXPECT_EQ(window.items("listbox1").at(0), "  1.00 -0.12  0.87  0.82  0.78");
    window.press("btn_switch");
    EXPECT_EQ(window.text("text3"), "Probability Values");
    EXPECT_EQ(window.items("listbox1").at(0), "  1.00  0.15  0.00  0.00  0.00");

    user.answerText("p");
    window.press("mSaveProb");
    EXPECT_NEAR(lastDataset()(0, 1), 0.151898, 1e-6);
}

TEST_F(CorrelationWindowTest, SelectsByCorrelationAndSavesWhatIsShown) {
    const Driver window = correlate("iris.txt");
    window.type("edit_corr2", "0.4");
    EXPECT_EQ(window.items("listbox2").at(1), "         2       0.4267       0.0000");

    window.type("edit_corr1", "");
    window.slide("slider_corr2", 0.96);
    EXPECT_THAT(window.items("listbox2"), ElementsAre("      4      3       0.9629         0.0000",
                                                      "      3      4       0.9629         0.0000"));
    user.answerText("pairs");
    window.press("btn_save_corr");
    EXPECT_TRUE(near(lastDataset(), {{4, 3, 0.9629, 0}, {3, 4, 0.9629, 0}}, 0));

    window.type("edit_prob2", "1e-200");
    window.press("btn_save_corr");
    EXPECT_THAT(user.messages(), ElementsAre(StartsWith("No value is selected")));
}

TEST_F(CorrelationWindowTest, SavesTheAnalysedDatasetsOwnColumnNumbers) {
    const Driver window = correlate("iris.txt");
    window.type("edit_range1", "3");
    start(window);
    window.slide("slider_prob1", 2);
    window.press("btn_selectprob");
    EXPECT_THAT(window.items("listbox3"), ElementsAre(StartsWith("       1   "), "       3   4.15531e-81"));

    addExample("wine.txt");
    window.choose("availabledatasets", 1);
    user.answerText("numbers");
    window.press("btn_save_prob");
    EXPECT_TRUE(near(lastDataset(), arma::vec{3, 5}));
}

TEST_F(CorrelationWindowTest, DiscardsTheResultsOnARefusedRangeButKeepsTheListings) {
    const Driver window = correlate("iris.txt");
    window.press("btn_switch");
    window.type("edit_range2", "6");
    window.press("btn_start");
    window.slide("slider_corr2", 0.2);
    window.press("btn_plot");
    EXPECT_THAT(user.messages(),
                ElementsAre(StartsWith("Variable Range setting"), StartsWith("No correlations")));
    EXPECT_EQ(window.items("listbox1").size(), 5);
    EXPECT_THAT(window.items("listbox2"), IsEmpty());
}

TEST_F(CorrelationWindowTest, PlotsTheMatrixInAWindowThatOutlivesIt) {
    const Driver window = correlate("wine.txt");
    for (const char* tag :
         {"btn_switch", "btn_selectcorr", "btn_selectprob", "btn_plot", "Doc", "corrcoef1help"}) {
        window.press(tag);
    }
    window.screenshot("corrcoef2fig");
    window.close();

    const Driver matrix = windowsTitled("Correlation Matrix").at(0);
    EXPECT_TRUE(near(matrix.plot("axes1").get<Cells>().values, arma::cor(example("wine.txt"))));
    EXPECT_EQ(matrix.plot("axes1").y.limits, (Range{1, 15}));
    // One number in the middle of each cell, the last one included.
    for (const Axis& axis : {matrix.plot("axes1").x, matrix.plot("axes1").y}) {
        EXPECT_EQ(axis.ticks->positions, arma::conv_to<std::vector<double>>::from(arma::regspace(1.5, 14.5)));
        EXPECT_EQ(axis.ticks->labels.back(), "14");
    }
    matrix.screenshot("correlation_matrix");
}

TEST_F(CorrelationWindowTest, DrawsTheCellsOfAConstantVariableGreyAndSaysSo) {
    add("constant", arma::mat{{1, 5, 2}, {2, 5, 1}, {3, 5, 2}, {4, 5, 1}});
    const Driver window = open<CorrelationWindow>();
    start(window);
    window.press("btn_plot");
    const Plot plot = windowsTitled("Correlation Matrix").at(0).plot("axes1");
    EXPECT_EQ(plot.get<Cells>().missing, colours::grey);
    EXPECT_TRUE(std::isnan(plot.get<Cells>().values(1, 0)));
    EXPECT_EQ(plot.get<Markers>().colour, colours::grey);
    EXPECT_EQ(plot.get<Markers>().name, "No correlation (NaN)");
    windowsTitled("Correlation Matrix").at(0).screenshot("correlation_matrix_nan");
    EXPECT_EQ(correlationPlot(arma::mat{{1, 0.5}, {0.5, 1}}).count<Markers>(), 0);
}

}  // namespace
}  // namespace brevak::features
