#include "networks/windows/network_windows.h"

#include "shell/frame/perceptron_classifier.h"
#include "support/windows/network_window_test.h"

namespace brevak::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const NetworkCase windows[] = {
    {.name = "mlpclass",
     .open = networks::mlpclass,
     .title = "Brevak - Multi-Layer Perceptron for Classification",
     .axes = "mlpclassaxes",
     .classifier = true,
     .finished = {"Training Finished", "Testing Finished", "Recall Finished"},
     .exportMethod = "MLP"},
    {.name = "mlpreg",
     .open = networks::mlpreg,
     .title = "Brevak - Multi-Layer Perceptron for Prediction",
     .axes = "mlpregaxes",
     .classifier = false,
     .finished = {"Training Finished", "Testing Finished", "Recall Finished"},
     .exportMethod = "MLP"},
    {.name = "rbfclass",
     .open = networks::rbfclass,
     .title = "Brevak - Radial Basis Function for Classification",
     .axes = "rbfclassaxes",
     .classifier = true,
     .finished = {"Training Finished", "Testing Finished", "Recall Finished"},
     .exportMethod = "RBF"},
    {.name = "rbfreg",
     .open = networks::rbfreg,
     .title = "Brevak - Radial Basis Function for Prediction",
     .axes = "rbfregaxes",
     .classifier = false,
     .finished = {"Network Training Finished", "Test Finished", "Recall Finished"},
     .saveOutput = "mSaveOutput",
     .exportMethod = "RBF",
     .helpPage = "rbfreg2.htm"},
};
INSTANTIATE_TEST_SUITE_P(Networks, NetworkWindowTest, testing::ValuesIn(windows), networkCaseName);

class NetworkWindows : public WindowTest {
protected:
    Driver openOn(const arma::mat& data, Window& (*open)(Workspace&)) {
        add("data", data);
        const Driver window(open(workspace));
        settle();
        return window;
    }

    PerceptronClassifier& perceptron() { return workspace.kept<PerceptronClassifier>(); }
};

TEST_F(NetworkWindows, PerceptronsDrawTheTrainingErrorOnlyInTrainingMode) {
    for (const NetworkCase& own : std::span(windows).first(2)) {
        const Driver window = openOn(example("iris.txt"), own.open);
        window.choose("menu_optimisation", "quasinew");
        window.type("edit_cycle", "20");
        window.choose("menu_visualise", 2);
        window.press("btn_start");
        EXPECT_EQ(window.plot(own.axes).x.label, "Iteration");
        window.screenshot(own.name + "_training_error");

        window.choose("menu_mode", "Test");
        window.press("btn_start");
        EXPECT_THAT(user.messages(), ElementsAre("Learning Rate is only available in training mode"));
        EXPECT_EQ(window.text("txt_status"), "Testing Finished");
    }
}

TEST_F(NetworkWindows, ABoxWithoutANumberRefusesATrainingBeforeAnythingChangesAndNoTest) {
    for (const NetworkCase& own : windows) {
        const Driver window = openOn(example("iris.txt"), own.open);
        const std::string score = own.classifier ? "edit_accuracy" : "edit_rmse";
        window.type("edit_cycle", "5");
        window.press("btn_start");
        const std::string trained = window.text(score);
        ASSERT_FALSE(trained.empty()) << own.name;
        window.type("edit_hidden", "many");
        window.press("btn_start");
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("Hidden units"))) << own.name;
        EXPECT_EQ(window.text("txt_status"), own.finished[0]) << own.name;

        // A test takes the model of the last training as it is, whatever the boxes hold now.
        window.choose("menu_mode", "Test");
        window.press("btn_start");
        EXPECT_EQ(window.text("txt_status"), own.finished[1]) << own.name;
        EXPECT_EQ(window.text(score), trained) << own.name;
    }
}

TEST_F(NetworkWindows, PerceptronPredictorGivesUpOnOutputsThatCannotSpread) {
    const Driver window = openOn({{1, 1}, {2, 3}}, networks::mlpreg);
    window.choose("menu_actfunction", "softmax");
    window.press("btn_start");
    EXPECT_THAT(user.messages(), ElementsAre(unableToProcess.toStdString() +
                                             "\n\nThe network gives every sample nearly the same output."));
    EXPECT_EQ(window.text("txt_status"), "Training Network");
}

TEST_F(NetworkWindows, ATrainingThatArrivesAtNoFiniteNetworkSaysSo) {
    const Driver window = openOn({{1e300, 1e300}, {-1e300, 2e300}, {3e300, -1e300}}, networks::mlpreg);
    window.press("btn_start");
    EXPECT_THAT(user.messages(), ElementsAre(unableToProcess.toStdString() +
                                             "\n\nThe training did not arrive at a finite network."));
}

TEST_F(NetworkWindows, ResetPerceptronClassifierKeepsItsClassCountAndRefusesExport) {
    const Driver window = openOn({{0, 1}, {1, 3}}, networks::mlpclass);
    window.press("btn_start");
    EXPECT_EQ(window.text("edit_accuracy"), "100 %");
    window.press("btn_reset");
    EXPECT_EQ(perceptron().mlpclassnet->noclass, 3);
    EXPECT_EQ(window.text("edit_accuracy"), "");
    window.press("mExportNetwork");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("has not been trained")));
}

TEST_F(NetworkWindows, AnotherWindowSavesAndLoadsThePerceptronClassifier) {
    const Driver own = openOn({{0, 1}, {1, 2}}, networks::mlpclass);
    own.press("btn_start");
    Window& other = networks::rbfreg(workspace);
    user.answerFile(folder / "model");
    perceptron().save(other);
    perceptron().mlpclassnet.reset();
    user.answerFile(folder / "model.mat");
    perceptron().load(other);
    EXPECT_EQ(perceptron().mlpclassnet->net->nout, 2);

    user.answerFile(folder / "classes");
    perceptron().saveOutput(other);
    EXPECT_EQ(folder.read("classes.txt"), "1.000000e+00 \n2.000000e+00 \n");
    own.close();
    perceptron().saveOutput(other);
    EXPECT_THAT(user.messages(),
                ElementsAre("Output data has been saved.", "Actual Output is not available"));
}

TEST_F(NetworkWindows, RadialBasisClassifierTellsWhyItsTrainingFailed) {
    const Driver window = openOn({{0, 1}, {1, 2}}, networks::rbfclass);
    window.press("btn_start");
    EXPECT_THAT(user.messages(), ElementsAre("More centres than data"));
    EXPECT_EQ(user.lastMessageTitle(), "Error on Data processing");
    EXPECT_EQ(window.text("txt_status"), "Error Occured");
}

TEST_F(NetworkWindows, RadialBasisPredictorsResetKeepsTheNdeiAndTheStatus) {
    const Driver window = openOn(example("mackey_glass.txt"), networks::rbfreg);
    window.press("btn_start");
    window.press("btn_reset");
    EXPECT_EQ(window.text("edit_rmse"), "");
    EXPECT_NE(window.text("edit_ndei"), "");
    EXPECT_EQ(window.text("txt_status"), "Network Training Finished");
}

TEST_F(NetworkWindows, OddDatasetsEitherTrainOrSayWhyNot) {
    const double nan = arma::datum::nan;
    const arma::mat datasets[] = {arma::vec{1, 2, 1, 2},
                                  arma::rowvec{3, 1},
                                  arma::ones(5, 3),
                                  {{0, 2}, {1, 3}, {2, 3}},
                                  {{nan, 1}, {1, 2}, {2, 1}}};
    for (const NetworkCase& own : windows) {
        for (const arma::mat& data : datasets) {
            const Driver window = openOn(data, own.open);
            window.type("edit_hidden", "1");
            window.press("btn_start");
            const bool trained = window.text("txt_status") == own.finished[0];
            EXPECT_EQ(user.messages().size(), trained ? 0 : 1) << own.name << data;
            EXPECT_FALSE(trained && data.has_nan()) << own.name;
            window.close();
        }
    }
}

TEST_F(NetworkWindows, ASingleClassIsDrawnAsClassOneAndOtherLabelsFailItsTest) {
    const Driver window = openOn({{0, 1}, {1, 1}}, networks::mlpclass);
    window.press("btn_start");
    EXPECT_THAT(window.plot("mlpclassaxes").get<Texts>().texts, ElementsAre("2"));

    add("more classes", {{0, 1}, {1, 2}});
    window.choose("availabledatasets", 1);
    window.choose("menu_mode", "Test");
    window.press("btn_start");
    EXPECT_THAT(user.messages(), ElementsAre("Outputs and targets are different sizes"));
    EXPECT_EQ(window.text("edit_accuracy"), "100 %");
}

TEST_F(NetworkWindows, ClosingTheProgressWindowStopsATrainingAndKeepsTheModel) {
    const Driver window = openOn(example("mackey_glass.txt").head_rows(300), networks::mlpreg);
    window.type("edit_cycle", "20");
    window.press("btn_start");
    const std::string rmse = window.text("edit_rmse");

    window.type("edit_cycle", "1e9");
    window.type("edit_vprecision", "0");
    window.type("edit_fprecision", "0");
    closeProgressWindowOf(window.window());
    window.press("btn_start");
    EXPECT_TRUE(window.isOpen());
    EXPECT_EQ(window.text("txt_status"), "Run stopped");
    window.screenshot("mlpreg_stopped");
    EXPECT_EQ(window.text("edit_rmse"), rmse);
    window.choose("menu_mode", "Test");
    window.press("btn_start");
    EXPECT_EQ(window.text("edit_rmse"), rmse);
}

TEST_F(NetworkWindows, ClosingTheProgressWindowStopsARadialBasisTrainingAndKeepsTheModel) {
    const Driver window = openOn(example("mackey_glass.txt"), networks::rbfreg);
    window.press("btn_start");
    const std::string rmse = window.text("edit_rmse");

    add("many", arma::randu(20'000, 5));
    window.choose("availabledatasets", 1);
    window.type("edit_hidden", "200");
    window.type("edit_cycle", "3000");
    closeProgressWindowOf(window.window(), "rbfreg_running");
    window.press("btn_start");
    EXPECT_EQ(window.text("txt_status"), "Run stopped");
    EXPECT_EQ(window.text("edit_rmse"), rmse);
    window.screenshot("rbfreg_stopped");
}

TEST_F(NetworkWindows, LabelsThatCannotBeCodedStopTheTrainingBeforeItsStatus) {
    const Driver window = openOn({{0, 1}, {1, 1.5}}, networks::mlpclass);
    window.press("btn_start");
    EXPECT_THAT(user.messages(), ElementsAre("Class labels must be whole numbers."));
    EXPECT_EQ(window.text("txt_status"), "Initialise Network");
}

TEST_F(NetworkWindows, ClosingTheWindowEndsATrainingWithoutAModel) {
    const Driver window = openOn(example("iris.txt"), networks::mlpclass);
    window.type("edit_cycle", "1e9");
    window.type("edit_fprecision", "0");
    window.choose("menu_optimisation", "quasinew");
    meanwhile([&] { window.close(); });
    window.press("btn_start");
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(perceptron().mlpclassnet);
}

}  // namespace
}  // namespace brevak::test
