#include "ecos/clustering/windows/clustering_windows.h"

#include "ecos/clustering/ecm.h"
#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "support/misfits.h"
#include "support/windows/window_test.h"

namespace brevak::ecos {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class ClusteringWindows : public test::WindowTest {
protected:
    ClusteringWindows() { addExample("iris.txt"); }

    arma::mat saved(const test::Driver& window, const std::string& tag) {
        user.answerFile(folder / tag);
        window.press(tag);
        arma::mat matrix;
        matrix.load((folder / (tag + ".txt")).string());
        return matrix;
    }
};

TEST_F(ClusteringWindows, EcmClustersDrawsAndHandsOutItsResults) {
    const test::Driver window(ecmgui(workspace));
    EXPECT_FALSE(window.enabled("btn_save"));
    window.press("btn_start");
    EXPECT_EQ(window.text("txt_status"), "Clustering Finished");
    window.screenshot("ecmgui");

    const arma::mat centres = saved(window, "mSaveCentres");
    EXPECT_EQ(arma::size(centres), arma::size(std::stoul(window.text("edit_clusters")), 4));
    window.choose("menu_visualise", "First two variables");
    EXPECT_TRUE(test::near(window.plot("clusteraxes").get<Texts>().y, centres.col(1), 1e-6));

    user.answerText("clusters");
    window.press("mExportClusters");
    EXPECT_EQ(lastDataset().head_cols(4).max(), 1);
    EXPECT_TRUE(test::near(lastDataset().col(4), saved(window, "mSaveIndices")));
    window.press("Doc");
    EXPECT_THAT(pages.opened, ElementsAre("ecmgui.htm"));
}

TEST_F(ClusteringWindows, EcmGoesOnFromItsModelUntilResetOrReopened) {
    const test::Driver window(ecmgui(workspace));
    window.press("btn_start");
    const std::string count = window.text("edit_clusters");
    user.answerFile(folder / "model");
    window.press("btn_save");

    window.press("btn_reset");
    window.type("edit_threshold", "1");
    window.press("btn_start");
    EXPECT_EQ(window.text("edit_clusters"), "1");

    user.answerFile(folder / "model.mat");
    window.press("loadnetwork");
    window.type("edit_threshold", "1");
    window.press("btn_start");
    EXPECT_EQ(window.text("edit_clusters"), count);

    window.type("edit_range2", "3");
    window.press("btn_start");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("The model has 4 variables")));
    writeMatFile(folder / "bad.mat", {{"ecm_results", toValue(EcmModel())}});
    user.answerFile(folder / "bad.mat");
    window.press("loadnetwork");
    EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("does not fit")));
    for (const auto& [name, misfit] : test::misfitsOf(readMatFile(folder / "model.mat").at(0).value)) {
        writeMatFile(folder / "bad.mat", {{"ecm_results", misfit}});
        user.answerFile(folder / "bad.mat");
        window.press("loadnetwork");
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr("does not fit"))) << name;
    }
    EXPECT_EQ(window.text("edit_clusters"), count);

    ecmgui(workspace);
    EXPECT_TRUE(window.plot("clusteraxes").empty());
    EXPECT_FALSE(window.enabled("mSaveCentres"));
}

TEST_F(ClusteringWindows, KMeansClustersAndKeepsItsResultWhenARunIsRefused) {
    const test::Driver window(kmeansgui(workspace));
    window.press("btn_start");
    window.screenshot("kmeansgui");
    EXPECT_EQ(saved(window, "mSaveDistances").n_elem, 150);

    struct Refusal {
        std::string tag, text, message, status;
    };
    for (const auto& [tag, text, message, status] :
         {Refusal{"edit_k", "2.5", "whole number", "Clustering refused"},
          {"edit_k", "151", "number of samples", "Error"},
          {"edit_range2", "6", "Variable Range", "Clustering refused"},
          {"edit_range1", "0", "count from 1", "Error"}}) {
        const std::string before = window.text(tag);
        window.type(tag, text);
        EXPECT_THAT(window.text("txt_status"), HasSubstr("saved in"));
        window.press("btn_start");
        EXPECT_THAT(user.messages(), ElementsAre(HasSubstr(message)));
        EXPECT_EQ(window.text("txt_status"), status) << text;
        if (text == "2.5") window.screenshot("kmeansgui_refused");
        window.type(tag, before);
        user.answerFile(folder / ("distances after " + text));
        window.press("mSaveDistances");
    }
    EXPECT_EQ(window.text("edit_clusters"), "3");
    window.press("Doc");
    EXPECT_THAT(pages.opened, ElementsAre("kmeansgui.htm"));
}

TEST_F(ClusteringWindows, ASaveThatFailsGivesTheReason) {
    const test::Driver window(ecmgui(workspace));
    window.press("btn_start");
    user.answerFile(folder / "absent/centres.txt");
    window.press("mSaveCentres");
    EXPECT_THAT(
        user.messages(),
        ElementsAre("Unable to save the file. Please make sure it is not in use or write protected.\n\n" +
                    (folder / "absent/centres.txt").string() +
                    ": Cannot write the file. No such file or directory."));
}

TEST_F(ClusteringWindows, ClosingTheProgressWindowStopsARunAndKeepsTheClusters) {
    struct Case {
        Window& (*open)(Workspace&);
        std::string tag, text;
    };
    // Four variables like those of iris, and enough samples and clusters for a run of seconds.
    add("many", arma::randu(200'000, 5));
    for (const auto& [open, tag, text] :
         {Case{ecmgui, "edit_threshold", "0.001"}, Case{kmeansgui, "edit_k", "300"}}) {
        const test::Driver window(open(workspace));
        window.choose("availabledatasets", 0);
        window.press("btn_start");
        const std::string count = window.text("edit_clusters");
        const auto centres = [&](const std::string& name) {
            user.answerFile(folder / name);
            window.press("mSaveCentres");
            return folder.read(name + ".txt");
        };
        const std::string before = centres(tag + " before");

        window.choose("availabledatasets", 1);
        window.type(tag, text);
        closeProgressWindowOf(window.window(), tag == "edit_k" ? "kmeansgui_running" : "ecmgui_running");
        window.press("btn_start");
        EXPECT_EQ(window.text("txt_status"), "Run stopped") << tag;
        EXPECT_EQ(window.text("edit_clusters"), count) << tag;
        EXPECT_EQ(centres(tag + " after"), before) << tag;
    }
}

}  // namespace
}  // namespace brevak::ecos
