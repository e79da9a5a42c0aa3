#pragma once

#include <memory>
#include <optional>

#include "projection/projection.h"
#include "projection/windows/plots.h"
#include "shell/frame/module_window.h"

namespace brevak::projection {

/// What the PCA and LDA windows share: the course of a run, the four plots with their controls, and the
/// saves. The two layouts give these controls the same tags.
class ProjectionWindow : public ModuleWindow {
public:
    ~ProjectionWindow() override;

protected:
    struct Method {
        std::string name;        ///< as in "PCA Space"
        QString axesTag;         ///< of the four plots, without their number
        std::string vectorName;  ///< labels the projected space until its first redraw
        std::filesystem::path helpPage;
    };

    ProjectionWindow(Workspace& workspace, Method method);
    /// To be called once the layout is set up.
    void connectSharedControls();

    /// Draws both scatter plots afresh, if a run has been completed.
    void redraw();

private:
    struct Controls;

    virtual Projection project(const arma::mat& data) = 0;
    virtual bool coloursByClass() const = 0;
    virtual Marker marker() const = 0;
    virtual Plot valuesPlot(const arma::vec& eigval) const = 0;

    void btn_start_Callback();
    void btn_reset_Callback();
    void slider_PC_Callback();
    void mSave_PCA_Callback();
    void mSavePC_Callback();

    /// Computes the projection, and tells whether the last column holds class labels if it needs to.
    /// `projected` is set once the window's projection has been replaced.
    bool analyse(const arma::mat& data, bool& projected);
    /// Draws the projection of `dataset`, which becomes the window's, and names it under the dataset list.
    void showResults(const Dataset& dataset);
    /// Shows the results of the last run that was completed, on its dataset `shown`, if there was one.
    void showAgain(const std::optional<Dataset>& shown);
    void drawOriginal(const arma::mat& data);
    void drawProjected(const arma::mat& data, const std::string& vectorName);
    void ovisualise();
    void pvisualise();
    ScatterStyle styleFor(const arma::mat& data) const;
    arma::uword savedCount() const;
    /// `text` has "%1" for the name of the method.
    void warnOfMissing(const QString& text);

    Method method_;
    std::unique_ptr<Controls> controls_;
    std::optional<Projection> projection_;  ///< the last that could be computed; the saves work on it
    std::optional<Dataset> thedata_;        ///< of the last run, if that was completed
};

}  // namespace brevak::projection
