#include "features/windows/class_distribution_window.h"

#include "support/windows/window_test.h"

namespace brevak::features {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::StartsWith;

using ClassDistributionWindowTest = WindowTest;

TEST_F(ClassDistributionWindowTest, DrawsFourVariablesOnOneScale) {
    addExample("wine.txt");
    const Driver window = open<ClassDistributionWindow>();
    window.type("edit_cvar", "99");
    EXPECT_EQ(window.text("edit_var4"), "13");
    EXPECT_EQ(window.plot("caxes1").y.label, "Actual Values");
    EXPECT_EQ(window.plot("caxes1").y.limits, window.plot("caxes4").y.limits);
    const Markers& first = window.plot("caxes4").get<Markers>();
    EXPECT_EQ(first.colour, colours::green);
    EXPECT_TRUE(near(first.y, example("wine.txt").col(12).eval().head_rows(59)));

    window.press("chkbox_normalise");
    EXPECT_EQ(window.plot("caxes2").y.limits, (Range{-0.01, 1.01}));
    window.slide("classSlider", 2);
    EXPECT_EQ(window.get<QWidget>("classColour").palette().color(QPalette::Window), Qt::blue);
    window.screenshot("cdist2");

    window.type("edit_var2", "1 2");
    EXPECT_FALSE(window.plot("caxes1").empty());
    EXPECT_TRUE(window.plot("caxes3").empty());
}

TEST_F(ClassDistributionWindowTest, DrawsAnyWholeLabelsAndNoMoreVariablesThanThereAre) {
    add("two inputs", {{1, 2, 0}, {3, 4, 1e15}, {5, 6, 0}});
    const Driver window = open<ClassDistributionWindow>();
    EXPECT_EQ(window.text("edit_var3"), "");
    EXPECT_FALSE(window.enabled("slider_cvar"));
    window.press("btn_reset");
    window.press("btn_start");
    EXPECT_THAT(window.plot("caxes2").x.ticks->labels, ElementsAre("0", StartsWith("1")));
    EXPECT_TRUE(near(window.plot("caxes2").get<Markers>().y, arma::vec{2, 6}));
    EXPECT_TRUE(window.plot("caxes3").empty());
}

TEST_F(ClassDistributionWindowTest, ColoursEachLabelAsTheProjectionsDo) {
    add("labels 0 and 1", {{1, 0}, {2, 1}, {3, 0}, {4, 1}});
    const Driver window = open<ClassDistributionWindow>();
    window.press("btn_start");
    EXPECT_EQ(window.plot("caxes1").get<Markers>(0).colour, colours::red);  // label 0
    EXPECT_EQ(window.plot("caxes1").get<Markers>(1).colour, colours::cyan);
    window.slide("classSlider", 2);
    EXPECT_EQ(window.text("classValue"), "1");
    EXPECT_EQ(window.get<QWidget>("classColour").palette().color(QPalette::Window), Qt::cyan);
}

TEST_F(ClassDistributionWindowTest, RefusesWhatItCannotDraw) {
    const std::pair<arma::mat, std::string> cases[] = {
        {arma::rowvec{1, 2, 1}, "Too few samples"},
        {{{1, 1}, {2, 2.5}}, "Classification output label not found."},
        {{{1, 1}, {2, arma::datum::inf}}, "Classification output label not found."},
    };
    for (const auto& [data, message] : cases) {
        add("data", data);
        const Driver window = open<ClassDistributionWindow>();
        window.press("btn_start");
        EXPECT_THAT(user.messages(), ElementsAre(StartsWith(message)));
        EXPECT_TRUE(window.plot("caxes1").empty());
        window.close();
    }
}

}  // namespace
}  // namespace brevak::features
