#include "ecos/clustering/ecm.h"
#include "ecos/clustering/windows/clustering_window.h"
#include "ecos/clustering/windows/clustering_windows.h"
#include "platform/numeric/refusal.h"
#include "shell/data/normdata.h"
#include "shell/frame/adddata.h"
#include "shell/frame/model_files.h"
#include "shell/frame/normalisation_messages.h"
#include "ui_ecmgui.h"

namespace brevak::ecos {
namespace {

constexpr const char* modelVariable = "ecm_results";

class EcmWindow : public ClusteringWindow {
public:
    explicit EcmWindow(Workspace& workspace) : ClusteringWindow(workspace) {
        ui_.setupUi(this);
        connectControls("doc/ecmgui.htm");
        on(ui_.btn_reset, &EcmWindow::opening);
        on(ui_.btn_save, &EcmWindow::btn_save_Callback);
        on(ui_.loadnetwork, &EcmWindow::loadnetwork_Callback);
        on(ui_.mExportClusters, &EcmWindow::mExportClusters_Callback);
        needsClusters(ui_.btn_save);
        needsClusters(ui_.mExportClusters);
    }

    void opening() {
        ecm_results_.reset();
        showClusters("Ready");
    }

private:
    const Clusters* clusters() const override { return ecm_results_ ? &ecm_results_->clusters : nullptr; }

    arma::vec radii() const override {
        return ecm_results_->Radius * std::sqrt(static_cast<double>(clusters()->Cent.n_cols));
    }

    Run readParameters() override {
        const EcmParameters parameters{.dthr = numberIn(ui_.edit_threshold), .minfield = 1e-5};
        if (*parameters.dthr <= 0) throw Refusal("Distance threshold must be above 0.");
        return [this, parameters](const arma::mat& data) {
            const NormalisedData scaled = normdata(data);
            showNormalisationMessages(*this, scaled);
            ecm_results_ = ecm1(scaled.data, parameters, ecm_results_.value_or(EcmModel()), progress());
        };
    }

    void btn_save_Callback() {
        if (const auto failure = failedWrite(
                "Unable to save the model. Please make sure the file is not in use or write protected.",
                [this] {
                    saveModel(*this, "Save As", modelVariable, [this] { return toValue(*ecm_results_); });
                }))
            warndlg(*this, *failure, "Model Not Saved");
    }

    void loadnetwork_Callback() {
        auto loaded = loadModel<EcmModel>(*this, "Load Model", modelVariable, [](const EcmModel& model) {
            model.check();
            if (model.clusters.Cent.n_cols < 2) throw Misfit("its clusters have fewer than two variables");
        });
        if (!loaded) return;
        ecm_results_ = std::move(loaded);
        ui_.edit_threshold->setText(toText(ecm_results_->MaxField));
        showClusters("Model Loaded");
    }

    void mExportClusters_Callback() {
        adddata(*this, workspace(), arma::join_rows(clusters()->Input, clusters()->Index));
    }

    Ui::ecmgui ui_;
    std::optional<EcmModel> ecm_results_;
};

}  // namespace

Window& ecmgui(Workspace& workspace) {
    return workspace.open<EcmWindow>();
}

}  // namespace brevak::ecos
