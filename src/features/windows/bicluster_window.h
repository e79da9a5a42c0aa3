#pragma once

#include <memory>
#include <optional>

#include "features/bicluster.h"
#include "shell/frame/module_window.h"

namespace Ui {
class biclustergui;
}

namespace brevak::features {

/// Biclusters a range of a dataset's variables, and draws and saves any step of the result.
class BiclusterWindow : public ModuleWindow {
public:
    explicit BiclusterWindow(Workspace& workspace);
    ~BiclusterWindow() override;

    /// Start and the step list stay disabled until a dataset is selected and clustered again.
    void opening();

private:
    struct Result {
        arma::mat thedata;  ///< the analysed columns
        BiclusterSteps clusters;
    };

    void btn_start_Callback();
    void btn_reset_Callback();
    void menu_visualise_Callback();
    void mSavecluster_Callback();

    void cluster(const arma::mat& data);
    void listSteps();
    BiclusterStep chosenStep() const;
    /// Asks for a file for the "Rows" or the "Columns", and tells whether it was written.
    bool saveNumbers(const QString& kind, const arma::uvec& numbers);

    std::unique_ptr<Ui::biclustergui> ui_;
    std::optional<Result> result_;  ///< of the last run that found a step
    bool openedBefore_ = false;
};

}  // namespace brevak::features
