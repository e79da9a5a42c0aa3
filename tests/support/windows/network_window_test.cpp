#include "support/windows/network_window_test.h"

#include "platform/files/mat_file.h"
#include "platform/numeric/measures.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"
#include "support/misfits.h"

namespace brevak::test {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::SizeIs;

// Every window test program links this file, and most have no network windows.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NetworkWindowTest);

std::string networkCaseName(const testing::TestParamInfo<NetworkCase>& info) {
    return info.param.name;
}

NetworkWindowTest::NetworkWindowTest()
    : data(GetParam().classifier ? example("iris.txt") : example("mackey_glass.txt").head_rows(200).eval()),
      window(openWindow()) {
    add("whole", data);
    add("inputs", inputsOf(data.head_rows(120)));
}

Driver NetworkWindowTest::openWindow() {
    const Driver opened(GetParam().open(workspace));
    settle();
    return opened;
}

void NetworkWindowTest::start(const std::string& mode, const std::string& dataset) {
    window.choose("availabledatasets", dataset);
    window.choose("menu_mode", mode);
    window.press("btn_start");
}

std::string NetworkWindowTest::score() const {
    return window.text(GetParam().classifier ? "edit_accuracy" : "edit_rmse");
}

bool NetworkWindowTest::hasModel() {
    start("Test", "whole");
    return user.messages().empty();
}

arma::mat NetworkWindowTest::savedOutputs() {
    std::filesystem::remove(folder / "outputs.txt");
    user.answerFile(folder / "outputs");
    window.press(GetParam().saveOutput);
    EXPECT_THAT(user.messages(), ElementsAre("Output data has been saved."));
    arma::mat outputs;
    outputs.load((folder / "outputs.txt").string(), arma::raw_ascii);
    return outputs;
}

TEST_P(NetworkWindowTest, ShowsTheSelectedDatasetAndItsHelp) {
    EXPECT_EQ(window.title(), GetParam().title);
    EXPECT_FALSE(window.enabled("btn_start"));
    window.choose("availabledatasets", "whole");
    EXPECT_EQ(window.text("txt_variables"), "5");
    EXPECT_EQ(window.plot(GetParam().axes).y.label, "Output / Last Column");

    window.press("Doc");
    const std::string& page = GetParam().helpPage;
    EXPECT_THAT(pages.opened, ElementsAre(page.empty() ? GetParam().name + ".htm" : page));
}

TEST_P(NetworkWindowTest, TrainsTestsAndRecallsTheSameOutputs) {
    const NetworkCase& own = GetParam();
    start("Train", "whole");
    EXPECT_EQ(window.text("txt_status"), own.finished[0]);
    window.screenshot(own.name);
    const std::string trainingScore = score();
    const arma::mat outputs = savedOutputs();
    if (own.classifier) {
        const double accuracy = 100 * arma::mean(arma::conv_to<arma::vec>::from(outputs == targetsOf(data)));
        EXPECT_GT(accuracy, 80);
        EXPECT_EQ(trainingScore, num2str(accuracy) + " %");
    } else {
        EXPECT_LT(str2double(window.text("edit_ndei")), 0.9);
        EXPECT_NEAR(str2double(trainingScore), rmse(outputs - targetsOf(data)), 1e-4);
    }

    start("Recall", "inputs");
    EXPECT_EQ(window.text("txt_status"), own.finished[2]);
    EXPECT_FALSE(window.enabled("menu_visualise"));
    EXPECT_TRUE(near(savedOutputs(), outputs.head_rows(120), 1e-5));
    window.screenshot(own.name + "_recall");

    start("Test", "whole");
    EXPECT_EQ(window.text("txt_status"), own.finished[1]);
    EXPECT_EQ(score(), trainingScore);
    window.choose("menu_visualise", 1);
    EXPECT_EQ(window.plot(own.axes).y.label, own.classifier ? "Accuracy %" : "Error");
    window.screenshot(own.name + "_second_view");
}

TEST_P(NetworkWindowTest, FailedRunsSaySoAndLeaveTheModelAlone) {
    start("Train", "whole");
    const std::string trainingScore = score();
    add("empty", {});
    for (const auto& [mode, dataset] :
         {std::pair{"Train", "empty"}, {"Test", "inputs"}, {"Recall", "whole"}}) {
        start(mode, dataset);
        EXPECT_THAT(user.messages(), SizeIs(1)) << mode;
        EXPECT_THAT(GetParam().finished, testing::Not(testing::Contains(window.text("txt_status"))));
    }
    EXPECT_TRUE(hasModel());
    EXPECT_EQ(score(), trainingScore);
}

TEST_P(NetworkWindowTest, ResetForgetsWhatSaveAndLoadBringBack) {
    start("Train", "whole");
    const std::string trainingScore = score();
    user.answerFile(folder / "model");
    window.press("savenetwork");

    window.press("btn_reset");
    window.press("savenetwork");
    window.press(GetParam().saveOutput);
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("not created"), HasSubstr("Output is not available")));
    EXPECT_FALSE(hasModel());

    user.answerFile(folder / "model.mat");
    window.press("loadnetwork");
    EXPECT_TRUE(hasModel());
    EXPECT_EQ(score(), trainingScore);

    window.close();
    window = openWindow();
    EXPECT_EQ(hasModel(), GetParam().modelOutlivesWindow);
}

TEST_P(NetworkWindowTest, RefusesFilesThatDoNotFitAndKeepsTheModel) {
    const std::string variable = GetParam().variable.empty() ? GetParam().name + "net" : GetParam().variable;
    const auto load = [&](const std::string& name, const Value& value) {
        writeMatFile(folder / "other.mat", {{name, value}});
        user.answerFile(folder / "other.mat");
        window.press("loadnetwork");
        return user.messages();
    };
    start("Train", "whole");
    const std::string trainingScore = score();
    user.answerFile(folder / "model.mat");
    window.press("savenetwork");
    user.messages();
    const Value model = readMatFile(folder / "model.mat").at(0).value;

    std::vector<std::pair<std::string, Value>> misfits = misfitsOf(model);
    misfits.insert(misfits.begin(), {{"no model", Value{}}, {"a text", std::string("text")}});
    for (const auto& [name, value] : misfits) {
        if (std::ranges::count(GetParam().otherSoundModels, name) != 0) continue;
        EXPECT_THAT(load(variable, value), ElementsAre(HasSubstr("does not fit"))) << name;
    }
    EXPECT_THAT(load("another", model), ElementsAre(HasSubstr("does not fit")));
    EXPECT_TRUE(hasModel());
    EXPECT_EQ(score(), trainingScore);
}

TEST_P(NetworkWindowTest, ExportsItsModelIfItOffersTo) {
    const std::string& method = GetParam().exportMethod;
    ASSERT_EQ(window.window().findChild<QObject*>("mExportNetwork") == nullptr, method.empty());
    if (method.empty()) return;

    // Without a model no file is asked for, and the window says why.
    window.press("mExportNetwork");
    EXPECT_THAT(user.messages(), SizeIs(1));
    EXPECT_FALSE(std::filesystem::exists(folder / "model.xml"));

    start("Train", "whole");
    user.cancel();
    window.press("mExportNetwork");
    user.answerFile(folder / "model");
    window.press("mExportNetwork");
    EXPECT_THAT(user.messages(), ElementsAre(method + " network was exported successfully"));
    EXPECT_THAT(folder.read("model.xml"), HasSubstr("<" + method));
}

TEST_P(NetworkWindowTest, AFileThatCannotBeWrittenIsReportedWithTheReason) {
    start("Train", "whole");
    const std::string absent = (folder / "absent/outputs.txt").string();
    // The window's own text, then the file and the system's reason.
    const auto failure = [&](const std::string& text) {
        return ElementsAre(testing::AllOf(
            testing::StartsWith(text),
            testing::EndsWith("\n\n" + absent + ": Cannot write the file. No such file or directory.")));
    };
    user.answerFile(absent);
    {
        const MessagePictures picture(GetParam().name + "_save_failure");
        window.press(GetParam().saveOutput);
    }
    EXPECT_THAT(user.messages(), failure("Sav"));
    if (GetParam().exportMethod.empty()) return;
    user.answerFile(absent);
    window.press("mExportNetwork");
    EXPECT_THAT(user.messages(), failure(GetParam().exportMethod + " network could not be exported."));
}

}  // namespace brevak::test
