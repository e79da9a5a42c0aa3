#pragma once

#include <memory>

#include "features/correlation_listing.h"
#include "platform/ui/slider.h"
#include "shell/frame/module_window.h"
#include "shell/frame/variable_range.h"

namespace Ui {
class corrcoef2fig;
}

namespace brevak::features {

/// Correlates a range of a dataset's variables, and selects among them by coefficient and p-value.
class CorrelationWindow : public ModuleWindow {
public:
    explicit CorrelationWindow(Workspace& workspace);
    ~CorrelationWindow() override;

    /// Discards the results. The listings stay on screen.
    void opening() { corrcoef1_.reset(); }

private:
    struct CorrelationResults : Correlations {
        arma::uword firstColumn;  ///< the dataset's number for variable 1
        arma::uword lastColumn;   ///< the dataset's last, whether analysed or not
    };

    void btn_start_Callback();
    void btn_switch_Callback();
    void btn_selectcorr_Callback();
    void btn_selectprob_Callback();
    void btn_save_corr_Callback();
    void btn_save_prob_Callback();
    void btn_plot_Callback();

    void analyse(const arma::mat& data, VariableRange range);
    void cutOffChanged();
    void showListing(CorrelationListing listing);
    std::vector<CorrelationCell> probabilitySelection() const;
    void warnOfEmptySelection();
    /// Throws a message when there are none.
    const CorrelationResults& results() const;

    std::unique_ptr<Ui::corrcoef2fig> ui_;
    SliderBox correlationCutOff_;
    SliderBox probabilityCutOff_;
    std::shared_ptr<const CorrelationResults> corrcoef1_;  ///< shared with the matrix listing
    bool listsCorrelations_ = false;                       ///< so the next switch lists the p-values
    CorrelationListing listing_;                           ///< what listbox2 shows
};

}  // namespace brevak::features
