#include "learners/windows/learner_windows.h"

#include <cstring>

#include "shell/frame/network_window.h"
#include "support/windows/network_window_test.h"

namespace brevak::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

const NetworkCase windows[] = {
    {"mlrreg",
     learners::mlrreg,
     "Brevak - Multiple Regression",
     "mlrregaxes",
     false,
     {"Formula Created and Tested", "Test Finished", "Recall Finished"},
     "mSaveOutput"},
    {.name = "mlrclass",
     .open = learners::mlrclass,
     .title = "Brevak - Multiple Regression for Classification",
     .axes = "ldaclassaxes",
     .classifier = true,
     .finished = {"Formula created successfully", "Testing Finished", "Recalling Finished"},
     .saveOutput = "mSaveOutput",
     .otherSoundModels = {"model.net a row short"}},
    {"logreg",
     learners::logreg,
     "Brevak - Logarithmic Regression for Prediction",
     "logregaxes",
     false,
     {"Network Training Finished", "Network Testing Finished", "Recall Finished"},
     "mSaveOutput"},
    {"knnreg",
     learners::knnreg,
     "Brevak - KNN for Prediction",
     "knnregaxes",
     false,
     {"Training Finished", "Testing Finished", "Recall Finished"},
     "mSavePOutput",
     "KNN"},
    {.name = "svmclassgui",
     .open = learners::svmclassgui,
     .title = "Brevak - Support Vector Machine for Classification",
     .axes = "svmclassaxes",
     .classifier = true,
     .finished = {"Training Finished", "Testing Finished", "Recall Finished"},
     .exportMethod = "SVM",
     .variable = "svmnet",
     .modelOutlivesWindow = false,
     .otherSoundModels = {"model.SVs a row short"}}};

INSTANTIATE_TEST_SUITE_P(Learners, NetworkWindowTest, testing::ValuesIn(windows), networkCaseName);

class LearnerWindows : public WindowTest {
protected:
    void start(const Driver& window, const std::string& mode, const arma::mat& data) {
        add("data", data);
        window.choose("availabledatasets", static_cast<int>(workspace.brevakdata.size()) - 1);
        window.choose("menu_mode", mode);
        window.press("btn_start");
    }

    const arma::mat iris = example("iris.txt");
    const arma::mat series = example("mackey_glass.txt");
};

TEST_F(LearnerWindows, RegressionsShowTheirScoresAndFormulas) {
    const Driver linear(learners::mlrreg(workspace));
    start(linear, "Train", series);
    EXPECT_EQ(linear.text("edit_rmse"), "0.096624");
    EXPECT_EQ(linear.text("edit_ndei"), "0.42636");
    EXPECT_THAT(linear.text("edit_formula"), StartsWith("Formula: Output = 0.93924+ -0.30639*X1"));
    start(linear, "Test", series);
    linear.choose("menu_visualise", 1);
    EXPECT_GE(linear.plot("mlrregaxes").get<Line>().y.min(), 0);

    const Driver powerLaw(learners::logreg(workspace));
    start(powerLaw, "Train", series);
    EXPECT_THAT(powerLaw.text("edit_formula"),
                StartsWith("Formula: Output = 4.1715 * ( X1^-0.39078 ) * ( X2^0.21558 ) "));
    // The outputs that the training kept are those that the model gives its data.
    const auto& results = dynamic_cast<const brevak::NetworkWindow&>(powerLaw.window());
    const arma::vec trained = results.res();
    start(powerLaw, "Test", series);
    ASSERT_EQ(results.res().n_elem, trained.n_elem);
    EXPECT_EQ(std::memcmp(results.res().memptr(), trained.memptr(), trained.n_elem * sizeof(double)), 0);

    const Driver classifier(learners::mlrclass(workspace));
    start(classifier, "Train", iris);
    EXPECT_EQ(classifier.text("edit_accuracy"), "84.6667 %");
}

TEST_F(LearnerWindows, ActualOutputsAreBlueInEveryViewAlsoAfterAReset) {
    const Driver linear(learners::mlrreg(workspace));
    start(linear, "Train", series);
    const Colour trained = linear.plot("mlrregaxes").get<Line>().colour;
    EXPECT_EQ(trained, colours::blue);
    user.answerFile(folder / "linear");
    linear.press("savenetwork");
    linear.press("btn_reset");
    user.answerFile(folder / "linear.mat");
    linear.press("loadnetwork");
    start(linear, "Recall", series.head_cols(4));
    const Line& recalled = linear.plot("mlrregaxes").get<Line>();
    EXPECT_EQ(recalled.name, "Actual Output");
    EXPECT_EQ(recalled.colour, trained);
    linear.screenshot("mlrreg_recall_after_reset");
}

TEST_F(LearnerWindows, AFitThatIsNotFiniteOrLabelsThatDoNotFitKeepThePreviousModel) {
    arma::mat constant = iris;
    constant.col(0).fill(1);
    arma::mat withNaN = iris;
    withNaN(3, 1) = arma::datum::nan;
    const arma::mat fromTwo = iris.tail_rows(100);
    for (const auto& [open, data] : {std::pair{&learners::logreg, constant},
                                     {&learners::mlrreg, withNaN},
                                     {&learners::mlrclass, fromTwo}}) {
        const Driver window(open(workspace));
        start(window, "Train", iris);
        const std::string formula = window.text("edit_formula");
        start(window, "Train", data);
        EXPECT_THAT(user.messages(),
                    ElementsAre(AllOf(StartsWith("Unable to process data"), HasSubstr("\n\n"))));
        EXPECT_EQ(window.text("edit_formula"), formula);
        start(window, "Test", iris);
    }
}

TEST_F(LearnerWindows, TheNeighbourCountIsReadAtEveryRun) {
    const Driver window(learners::knnreg(workspace));
    start(window, "Train", series);
    EXPECT_EQ(window.text("edit_rmse"), "0.0080797");
    window.type("edit_k", "1");
    start(window, "Test", series);
    EXPECT_EQ(window.text("edit_rmse"), "0");

    window.type("edit_k", "many");
    start(window, "Test", series);
    EXPECT_THAT(user.messages(),
                ElementsAre(AllOf(StartsWith("Unable to process data"), EndsWith("must be a number."))));
    EXPECT_EQ(window.text("txt_status"), "Testing...");
}

TEST_F(LearnerWindows, TheSupportVectorWindowTestsItsDataAndProfilesItsScores) {
    const Driver window(learners::svmclassgui(workspace));
    window.type("edit_parameter", "nonsense");
    window.choose("menu_kernal", "Linear");
    EXPECT_FALSE(window.enabled("edit_parameter"));
    start(window, "Train", iris);
    EXPECT_EQ(window.text("edit_accuracy"), "96.6667 %");

    start(window, "Test", iris.head_rows(100));  // lacks the top class
    EXPECT_EQ(window.text("txt_status"), "Testing Finished");
    start(window, "Train", iris.tail_rows(100));
    start(window, "Recall", iris.head_cols(4) / 0.0);
    EXPECT_THAT(user.messages(), ElementsAre(StartsWith("Error 4"), StartsWith("Error 3")));

    start(window, "Recall", iris.head_cols(4));
    ASSERT_EQ(windowsTitled("Score Profile").size(), 1U);
    user.answerText("scores");
    window.press("mSaveScores");
    EXPECT_EQ(arma::size(lastDataset()), arma::size(3, 1));
    EXPECT_EQ(lastDataset().max(), 1);

    window.choose("menu_kernal", "Gaussian");
    window.type("edit_parameter", "1");
    start(window, "Train", example("wine.txt"));  // unscaled: its close pairs are summed one by one
    EXPECT_EQ(window.text("txt_status"), "Training Finished");
    EXPECT_EQ(window.text("edit_accuracy"), "83.7079 %");
    window.screenshot("svmclassgui_gaussian_unscaled");
}

TEST_F(LearnerWindows, TheSupportVectorWindowRefusesABadDegreeOrLabelsNotFromOneWithinItsRun) {
    const Driver window(learners::svmclassgui(workspace));
    window.type("edit_parameter", "abc");
    start(window, "Train", iris);
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("must be a number")));
    EXPECT_EQ(user.lastMessageTitle(), "Warning Dialog");
    EXPECT_EQ(window.text("txt_status"), "Training Network");

    window.type("edit_parameter", "2");
    start(window, "Train", iris.tail_rows(100));
    EXPECT_THAT(user.messages(), ElementsAre(StartsWith("Error 4")));
    EXPECT_EQ(window.text("txt_status"), "Initialise Network");
    window.screenshot("svmclassgui_refused");
    start(window, "Train", iris);
    start(window, "Test", iris.tail_rows(100));  // a test may lack the first class
    EXPECT_EQ(window.text("txt_status"), "Testing Finished");
}

}  // namespace
}  // namespace brevak::test
