#pragma once

#include <memory>

#include "features/snr.h"
#include "platform/ui/slider.h"
#include "shell/frame/module_window.h"

namespace Ui {
class snrgui;
}

namespace brevak::features {

/// Ranks a dataset's variables by signal-to-noise ratio and saves the best. The last ranking outlives it.
class SnrWindow : public ModuleWindow {
public:
    explicit SnrWindow(Workspace& workspace);
    ~SnrWindow() override;

private:
    void btn_start_Callback();
    void FileSave_Callback();
    void mSaveLabels_Callback();

    void rank(const arma::mat& data);
    void showKeptBars();
    void showRange(double from, double to);
    /// Throws a message when there is none.
    const SnrRanking& lastRanking() const;
    arma::uword keptCount() const { return static_cast<arma::uword>(threshold_.number()); }

    std::unique_ptr<Ui::snrgui> ui_;
    SliderBox threshold_;
    SliderBox shownRanks_;
};

}  // namespace brevak::features
