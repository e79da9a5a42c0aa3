#pragma once

#include <array>
#include <memory>

#include "platform/ui/slider.h"
#include "shell/frame/module_window.h"

namespace Ui {
class cdist2;
}

namespace brevak::features {

/// Shows how the values of up to four variables spread over the classes.
class ClassDistributionWindow : public ModuleWindow {
public:
    explicit ClassDistributionWindow(Workspace& workspace);
    ~ClassDistributionWindow() override;

private:
    static constexpr arma::uword plotCount = 4;

    void availabledatasets_Callback(const Dataset& dataset);
    void btn_start_Callback();
    void btn_reset_Callback();
    void slider_cvar_Callback();
    void classSlider_Callback();

    void startIfEnabled();
    void showVariablesFrom(double first);
    arma::uvec chosenColumns(const arma::mat& data) const;
    arma::mat normalised(const arma::mat& data);

    std::unique_ptr<Ui::cdist2> ui_;
    std::array<Axes*, plotCount> plots_;
    std::array<QLineEdit*, plotCount> variableBoxes_;
    SliderBox firstVariable_;
};

}  // namespace brevak::features
