#include "ecos/integration_window/integration_window.h"

#include "ecos/classifiers/ecf.h"
#include "platform/files/mat_file.h"
#include "shell/frame/perceptron_classifier.h"
#include "support/windows/window_test.h"

namespace brevak::ecos {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::SizeIs;

/// Two networks on different variables of wine, whose labels here start at 0.
class IntegrationWindow : public test::WindowTest {
protected:
    IntegrationWindow() {
        arma::mat wine = test::example("wine.txt");
        wine.col(13) -= 1;
        first = wine.cols(arma::uvec{0, 1, 2, 13});
        second = wine.cols(arma::uvec{6, 9, 13});
        add("first", first);
        add("second", second);
        add("first inputs", first.head_cols(3));
        add("second inputs", second.head_cols(2));
    }

    void load(const std::string& tag, const std::string& name, const Value& content) {
        writeMatFile(folder / name, {{"anything", content}, {"other", toValue(1.0)}});
        user.answerFile(folder / name);
        window.press(tag);
    }

    void loadNetworks() {
        const arma::uvec rows = arma::regspace<arma::uvec>(0, 2, first.n_rows - 1);
        load("mloadnetwork1", "one.mat", toValue(ecf41(first.rows(rows))));
        load("mloadnetwork2", "two.mat", toValue(ecf41(second.rows(rows))));
    }

    void start(int mode, const std::string& dataset1, const std::string& dataset2) {
        window.choose("menu_mode", mode);
        window.choose("availabledatasets1", dataset1);
        window.choose("availabledatasets2", dataset2);
        window.press("btn_start");
    }

    void expectProcessingWarning() {
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("Unable to Process")));
    }

    arma::mat first, second;
    const test::Driver window{integrategui(workspace)};
};

TEST_F(IntegrationWindow, SearchesWeightsAndAppliesThem) {
    loadNetworks();
    start(0, "first", "second");
    EXPECT_EQ(window.text("txt_network2"), "two.mat");
    EXPECT_EQ(window.text("txt_variables2"), "3");
    EXPECT_THAT(window.items("listbox_weights"), SizeIs(3));
    const double accuracy = std::stod(window.text("edit_accuracy"));
    EXPECT_GT(accuracy, 0.9);
    EXPECT_EQ(window.plot("integrateaxes").x.label, "Desired Output");
    window.screenshot("integrategui");
    window.choose("menu_visualise", 1);
    const arma::mat percentages = window.plot("integrateaxes").get<Bars>().heights;
    EXPECT_NEAR(arma::dot(percentages, arma::vec{59, 71, 48}) / 17800, accuracy, 1e-5);

    user.answerFile(folder / "classes");
    start(1, "first inputs", "second inputs");
    EXPECT_THAT(user.messages(), ElementsAre("Output data has been saved."));
    arma::vec classes;
    ASSERT_TRUE(classes.load((folder / "classes.txt").string()));
    EXPECT_NEAR(arma::accu(classes == first.col(3) + 1) / 178.0, accuracy, 1e-5);

    window.press("Doc");
    EXPECT_THAT(pages.opened, ElementsAre("integrategui.txt"));
}

TEST_F(IntegrationWindow, RefusesWhatDoesNotFit) {
    load("mloadnetwork1", "number.mat", toValue(5.0));
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("number.mat does not fit")));
    EXPECT_NE(window.text("txt_network1"), "number.mat");
    start(0, "first", "second");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("Not all networks are available")));

    loadNetworks();
    add("short", second.head_rows(100));
    start(1, "first inputs", "second inputs");  // no weights yet
    expectProcessingWarning();
    for (const char* misfit : {"first", "short"}) {
        start(0, "first", misfit);
        expectProcessingWarning();
    }
    const arma::mat otherLabels = second + 1;
    for (const arma::mat& data : {otherLabels, arma::mat(second.head_rows(100))}) {
        load("mloadnetwork2", "other.mat", toValue(ecf41(data)));
        start(0, "first", "second");
        expectProcessingWarning();
    }
    EXPECT_EQ(window.text("edit_accuracy"), "");
}

TEST_F(IntegrationWindow, ResetEmptiesThePerceptronAndKeepsTheSearch) {
    window.choose("menu_visualise", 0);
    EXPECT_THAT(window.plot("integrateaxes").get<Texts>().texts, ElementsAre("0", "0", "0", "0"));
    loadNetworks();
    start(0, "first", "second");
    auto& perceptron = workspace.kept<PerceptronClassifier>().mlpclassnet;
    perceptron.emplace();

    window.press("btn_reset");
    EXPECT_FALSE(perceptron);
    EXPECT_TRUE(window.plot("integrateaxes").empty());
    EXPECT_EQ(window.text("edit_accuracy"), "");
    EXPECT_EQ(window.text("txt_status"), "Initialised, Ready");
    window.choose("menu_visualise", 0);
    EXPECT_THAT(window.plot("integrateaxes").get<Texts>().texts, SizeIs(9));

    window.press("mSavePOutput");
    window.press("savenetwork");
    EXPECT_THAT(user.messages(), ElementsAre("Actual Output is not available", HasSubstr("not created")));
}

}  // namespace
}  // namespace brevak::ecos
