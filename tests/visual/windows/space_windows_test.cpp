#include "support/windows/window_test.h"
#include "visual/windows/visual_windows.h"

namespace brevak::visual {
namespace {

using test::Driver;
using test::near;
using testing::ElementsAre;
using testing::StartsWith;

using ScatterWindow = test::WindowTest;
using SurfaceWindow = test::WindowTest;

TEST_F(ScatterWindow, DrawsTheClassesOfIrisFromAnyColumns) {
    addExample("iris.txt");
    const Driver window(v3d1(workspace));
    const Plot& plot = window.plot("v3dpanel");
    window.press("btn_start");
    window.press("isclassification");
    EXPECT_EQ(plot.count<Markers>(), 1) << "until the next drawing";

    window.press("btn_start");
    const Colour expected[] = {colours::red, colours::blue, colours::green};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plot.get<Markers>(i).colour, expected[i]);
        EXPECT_TRUE(near(plot.get<Markers>(i).z, lastDataset().col(2).rows(50 * i, 50 * i + 49)));
    }
    window.slide("classSlider", 2);
    EXPECT_EQ(window.get<QWidget>("classColour").palette().window().color(), QColor(Qt::blue));
    window.screenshot("v3d1");

    window.slide("zdata", 5);
    EXPECT_EQ(plot.z.label, "Z Axis: Variable 5");
    EXPECT_TRUE(arma::all(plot.get<Markers>(2).z == 3));
    window.click("v3dpanel");
    EXPECT_EQ(test::windowsTitled(" 3D Visualization").size(), 1);
    window.press("doc");
    EXPECT_THAT(pages.opened, ElementsAre("v3d1.htm"));
}

TEST_F(ScatterWindow, ColoursEverySampleWhateverItsLabel) {
    add("digits", arma::repmat(arma::regspace(0, 9), 1, 3));
    const Driver window(v3d1(workspace));
    window.press("isclassification");
    window.press("btn_start");
    ASSERT_EQ(window.plot("v3dpanel").count<Markers>(), 10);
    EXPECT_EQ(window.plot("v3dpanel").get<Markers>(2).colour, hsv2rgb(0.2));  // label 2 of 10 labels
    window.slide("classSlider", 3);
    EXPECT_EQ(window.text("classValue"), "2");
}

TEST_F(ScatterWindow, KeepsThePlotWhenATypedColumnOrAngleIsUnusable) {
    addExample("iris.txt");
    const Driver window(v3d1(workspace));
    const Plot& plot = window.plot("v3dpanel");
    window.slide("elevation", 30.4);
    window.type("edit1", "45.5");
    window.type("edit1", "up");
    EXPECT_EQ(window.text("edit1"), "45.5");
    for (const char* typed : {"2.6", "0", "6", "x"}) {
        window.type("edit_X", typed);
        EXPECT_EQ(window.text("edit_X"), "3") << typed;
        EXPECT_TRUE(near(plot.get<Markers>().x, lastDataset().col(2))) << typed;
    }
    EXPECT_EQ(plot.view, (View{30, 45.5}));
}

TEST_F(ScatterWindow, SizesOnlyThePresentLabels) {
    addExample("iris.txt");
    const Driver window(v3d1(workspace));
    const Plot& plot = window.plot("v3dpanel");
    window.press("chkbox_label");
    window.press("btn_start");
    window.screenshot("v3d1_labels");
    window.slide("slider_labelsize", 14);
    EXPECT_TRUE(plot.get<Texts>().visible);
    EXPECT_EQ(plot.get<Texts>().fontSize, 14);
    window.slide("xdata", 4);
    EXPECT_EQ(plot.get<Texts>().fontSize, Texts{}.fontSize);
    window.press("btn_reset");
    window.press("chkbox_label");
    EXPECT_TRUE(plot.empty());
}

TEST_F(ScatterWindow, LeavesClassModeAfterAFailure) {
    const Driver window(v3d1(workspace));
    window.press("isclassification");
    EXPECT_THAT(user.messages(),
                ElementsAre(StartsWith("Unable to process"), StartsWith("Error on processing")));

    add("narrow", {{1, 1}, {2, 2}});
    window.choose("availabledatasets", 0);
    window.press("isclassification");
    window.press("btn_start");
    EXPECT_THAT(user.messages(), ElementsAre(StartsWith("Error on processing")));
    EXPECT_FALSE(window.checked("isclassification"));
    EXPECT_FALSE(window.visible("classSlider"));
}

TEST_F(SurfaceWindow, DrawsTheRangeAndCopiesItWithABarAtTheSide) {
    addExample("iris.txt");
    const Driver window(vsurf1(workspace));
    const Plot& plot = window.plot("vsurfpanel");
    window.screenshot("vsurf1_empty");
    window.press("btn_start");
    EXPECT_EQ(window.text("txt_status"), "Plotting Finished");
    window.screenshot("vsurf1");

    window.type("edit_range1", "3");
    window.press("btn_start");
    EXPECT_TRUE(near(plot.get<Surface>().z, lastDataset().cols(2, 4).t()));
    EXPECT_THAT(plot.y.ticks.value().labels, ElementsAre("1", "2", "3"));

    window.click("vsurfpanel");
    const Driver copy = test::windowsTitled(" Surface Plot").at(0);
    EXPECT_TRUE(copy.plot("axes").colourBar && !copy.plot("axes").colourBarBelow);
    copy.screenshot("vsurf1_copy");
    window.press("Doc");
    EXPECT_THAT(pages.opened, ElementsAre("vsurf1.htm"));
}

TEST_F(SurfaceWindow, RefusesWhatIsNoRangeOfTheVariables) {
    addExample("iris.txt");
    const Driver window(vsurf1(workspace));
    window.press("btn_start");
    for (const auto& [first, last] :
         {std::pair{"0", "5"}, {"1", "6"}, {"4", "2"}, {"1.5", "4"}, {"1", "x"}}) {
        window.type("edit_range1", first);
        window.type("edit_range2", last);
        window.press("btn_start");
        EXPECT_THAT(user.messages(), ElementsAre(StartsWith("Selected variables are not acceptable")));
        EXPECT_NE(window.text("txt_status"), "Plotting Finished");
        EXPECT_EQ(window.plot("vsurfpanel").get<Surface>().z.n_rows, 5);
    }
}

}  // namespace
}  // namespace brevak::visual
