#include <QColorDialog>

#include "support/windows/window_test.h"
#include "visual/windows/visual_windows.h"

namespace brevak::visual {
namespace {

using test::Driver;
using test::near;
using testing::ElementsAre;

constexpr const char* variableAxes = "v2d2_SPlottingVariableAxes";
constexpr const char* sampleAxes = "v2d2_SPlottingSampleAxes";
constexpr const char* multiAxes = "v2d2_MPlottingVariableAxes";

testing::AssertionResult spans(const Axis& axis, double lower, double upper) {
    return near(arma::vec{axis.limits.value().lower, axis.limits.value().upper}, arma::vec{lower, upper});
}

class PlottingWindow : public test::WindowTest {
protected:
    Driver started(const std::string& panel, const arma::mat& values) {
        add("iris.txt", values);
        const Driver window(v2d2(workspace));
        window.press(panel);
        window.press("btn_start");
        return window;
    }

    const arma::mat iris = test::example("iris.txt");
};

TEST_F(PlottingWindow, StartsWithTheFirstVariableAndTheFirstSample) {
    const Driver window = started("SinglePlotting", iris);
    const Plot& plot = window.plot(variableAxes);
    EXPECT_TRUE(near(plot.get<Line>().y, iris.col(0)));
    EXPECT_TRUE(spans(plot.x, 1, 150));
    EXPECT_TRUE(spans(plot.y, 4.12, 8.08));
    EXPECT_EQ(plot.y.label, "Y: Variable 1");
    EXPECT_TRUE(
        near(window.plot(sampleAxes).get<Polygon>().y, arma::vec{-0.045, 5.1, 3.5, 1.4, 0.2, 1, -0.045}));
    EXPECT_TRUE(spans(window.plot(sampleAxes).y, -0.29, 5.59));
    window.screenshot("v2d2_single");

    window.click(sampleAxes);
    EXPECT_EQ(test::windowsTitled(" 2D Visualization").size(), 1);
    window.press("Doc");
    EXPECT_THAT(pages.opened, ElementsAre("v2d2.htm"));
}

TEST_F(PlottingWindow, ADatasetNameThatIsCutShowsWholeAsATooltip) {
    const std::string name = "measurements of the flowers of three kinds of iris taken in one summer.txt";
    add("iris.txt", iris);
    add(name, iris);
    const Driver window(v2d2(workspace));
    for (const char* panel : {"MultiPlotting", "SinglePlotting"}) {
        window.press(panel);
        window.choose("availabledatasets", name);
        const std::string label = panel[0] + std::string("DataName");
        EXPECT_EQ(window.tooltip("availabledatasets"), name) << panel;
        EXPECT_EQ(window.tooltip(label), name) << panel;
        window.choose("availabledatasets", "iris.txt");
        EXPECT_EQ(window.tooltip("availabledatasets"), "") << panel;
        EXPECT_EQ(window.tooltip(label), "") << panel;
    }
    window.choose("availabledatasets", name);
    window.press("btn_start");
    EXPECT_EQ(window.tooltip("SDataName"), name);
    window.screenshot("v2d2_long_name");
}

TEST_F(PlottingWindow, BoundsTypedNumbers) {
    const Driver window = started("SinglePlotting", iris);
    const std::array<const char*, 3> cases[] = {
        {"SX1", "2.6", "3"},  {"SX1", "x", "0"},           {"SX2", "-4", "0"},       {"SX2", "9", "5"},
        {"SX2", "x", "1"},    {"SStart", "150", "1"},      {"SStart", "3.6", "4"},   {"SStart", "x", "4"},
        {"SEnd", "4", "150"}, {"SEnd", "50", "50"},        {"SEnd", "1e30", "150"},  {"SStart", "-1", "1"},
        {"SEnd", "1", "150"}, {"SSampleEdit", "2.5", "3"}, {"SSampleEdit", "x", "1"}};
    for (const auto& [box, typed, shown] : cases) {
        window.type(box, typed);
        EXPECT_EQ(window.text(box), shown) << box << " " << typed;
    }
}

TEST_F(PlottingWindow, LabelsTheSamplesInTheRange) {
    const Driver window = started("SinglePlotting", iris);
    const Plot& plot = window.plot(variableAxes);
    window.slide("SSliderX1", 3);
    window.type("SStart", "5");
    window.slide("SSliderEnd", 9);
    EXPECT_TRUE(spans(plot.y, 4.12, 8.08));
    window.choose("SSampleLabel", 2);
    EXPECT_THAT(plot.get<Texts>().texts, ElementsAre("5", "6", "7", "8", "9"));
    EXPECT_TRUE(plot.get<Texts>().thinned);  // dense numbers would cover one another

    window.choose("SSampleLabel", 1);
    EXPECT_EQ(plot.items.size(), 1) << "sample 1 lies outside";
    window.slide("SSampleSlider", 6);
    window.choose("SSampleLabelStyle", " Star");
    EXPECT_TRUE(near(plot.get<Markers>().x, arma::vec{iris(5, 2)}));
    EXPECT_EQ(plot.count<Texts>(), 0);

    window.type("SEnd", "150");
    window.choose("SGrid", 0);
    window.choose("SLineStyle", 3);
    window.choose("SMarkerStyle", "Star");
    window.choose("SMarkerSize", 4);
    window.choose("SSampleLineStyle", " Bar");
    window.screenshot("v2d2_styled");
    window.choose("SSampleLabel", 0);
    EXPECT_EQ(plot.items.size(), 1);
    EXPECT_EQ(window.text("SSampleLabelStyle"), "Number");
    EXPECT_FALSE(window.enabled("SSampleLabelSize"));
}

TEST_F(PlottingWindow, KeepsACustomColourAndTakesGreenForNone) {
    const Driver window = started("SinglePlotting", iris);
    user.answerWith([](QDialog& picker) {
        dynamic_cast<QColorDialog&>(picker).setCurrentColor(Qt::magenta);
        picker.accept();
    });
    window.choose("SLineColor", "Custom");
    window.choose("SMarkerStyle", "Plus");
    EXPECT_EQ(window.plot(variableAxes).get<Line>().colour, colours::magenta);
    user.cancel();
    window.choose("SLineColor", "Custom");
    EXPECT_EQ(window.plot(variableAxes).get<Line>().colour, colours::green);
}

TEST_F(PlottingWindow, CarriesOnlyTheDatasetToTheOtherPanel) {
    const Driver window = started("SinglePlotting", iris);
    window.type("SX1", "2");
    window.press("SinglePlotting");
    EXPECT_EQ(window.text("SX1"), "2");

    window.press("MultiPlotting");
    EXPECT_EQ(window.plot(multiAxes).count<Line>(), 5);
    EXPECT_TRUE(spans(window.plot(multiAxes).y, -0.29, 8.29));
    EXPECT_EQ(window.text("MLineVar6"), "");
    EXPECT_FALSE(window.enabled("MSelectAll") || window.enabled("MLClear"));
    window.screenshot("v2d2_multi");

    add("one sample", {{1, 2, 3}});
    window.choose("availabledatasets", "one sample");
    window.press("btn_start");
    window.press("SinglePlotting");
    EXPECT_EQ(window.text("SX1"), "0");
    EXPECT_EQ(window.text("SDataName"), "iris.txt");
}

TEST_F(PlottingWindow, EachLineKeepsItsOwnVariableAndLook) {
    arma::mat values(3, 7, arma::fill::zeros);
    values.col(0) = {0, 10, 5};
    values.col(6) = {-20, 0, -5};
    const Driver window = started("MultiPlotting", values);
    const Plot& plot = window.plot(multiAxes);
    window.type("MEditSelectLine", "9");
    window.type("MEditSelectVar", "12");
    window.choose("MLineStyle", " Dashed");
    window.choose("MLineColor", "Red");
    window.press("MLVisible");
    EXPECT_TRUE(near(plot.get<Line>(5).y, values.col(6)));
    EXPECT_FALSE(plot.get<Line>(5).visible);
    EXPECT_TRUE(spans(plot.y, -21, 10.5));

    window.slide("MSliderSelectLine", 1);
    window.choose("MLineWidth", 1);
    EXPECT_EQ(plot.get<Line>(0).style, LineStyle::Solid);
    EXPECT_EQ(plot.get<Line>(0).colour, seriesColour(0));
    window.slide("MSliderSelectLine", 6);
    EXPECT_EQ(window.text("MEditSelectVar"), "7");
    EXPECT_EQ(window.text("MLineStyle"), " Dashed");
    EXPECT_EQ(window.text("MLineColor"), "Red");

    window.type("MStart", "2");
    window.press("MGrid");
    EXPECT_TRUE(spans(plot.x, 2, 3));
    window.press("MNorm");
    EXPECT_TRUE(spans(plot.x, 1, 3) && spans(plot.y, -0.05, 1.05) && plot.x.grid);
    EXPECT_TRUE(near(plot.get<Line>(0).y, arma::vec{0, 1, 0.5}));
    EXPECT_EQ(window.text("MLineVar6"), "6");
}

TEST_F(PlottingWindow, PlotsTwoEqualSamplesLoadedFromAFile) {
    const Driver window(v2d2(workspace));
    EXPECT_FALSE(window.enabled("btn_start"));
    window.screenshot("v2d2_empty");
    user.answerFile(test::examplePath("iris.txt"));
    window.press("OpenFile");
    user.messages();
    workspace.brevakdata.replace(0, {"flat", arma::mat(2, 2, arma::fill::value(4))});
    window.press("btn_start");
    window.slide("SSliderStart", 1);
    EXPECT_TRUE(spans(window.plot(variableAxes).y, 3, 5));
    EXPECT_TRUE(spans(window.plot(sampleAxes).y, 3, 5));
}

}  // namespace
}  // namespace brevak::visual
