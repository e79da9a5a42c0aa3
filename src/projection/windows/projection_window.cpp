#include "projection/windows/projection_window.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <iostream>

#include "platform/ui/layout.h"
#include "projection/nlda.h"
#include "projection/windows/space_view.h"
#include "shell/data/label_groups.h"
#include "shell/data/samples.h"
#include "shell/frame/adddata.h"

namespace brevak::projection {

struct ProjectionWindow::Controls {
    explicit Controls(ProjectionWindow& window)
        : original(window, plot(window, 1), "o", [&window] { window.ovisualise(); }),
          projected(window, plot(window, 2), "p", [&window] { window.pvisualise(); }),
          values(plot(window, 3)),
          weights(plot(window, 4)),
          savedCount(window, tagged<Slider>(window, "slider_nvector"),
                     tagged<QLineEdit>(window, "edit_nvector")),
          shownVector(window, tagged<Slider>(window, "slider_PC"), tagged<QLineEdit>(window, "edit_PC"),
                      [&window] { window.slider_PC_Callback(); }, {.notifies = false}),
          status(tagged<QLabel>(window, "txt_status")),
          shown(addShownCaption(window)) {}

    /// Under the dataset list, which may select another dataset than the one whose results the plots show.
    static QLabel* addShownCaption(ProjectionWindow& window) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Plots show"));
        auto* name = new QLabel("-");
        name->setObjectName("txt_shown");
        name->setProperty("role", "value");
        name->setTextFormat(Qt::PlainText);
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long name is cut, so that it cannot widen the panel.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1);
        qobject_cast<QBoxLayout*>(tagged<QGroupBox>(window, "group_dataset")->layout())->addLayout(row);
        return name;
    }

    static Axes* plot(ProjectionWindow& window, int number) {
        Axes* axes = tagged<Axes>(window, window.method_.axesTag + toText(number));
        window.copyOnClick(axes);
        return axes;
    }

    SpaceView original;
    SpaceView projected;
    Axes* values;
    Axes* weights;
    SliderBox savedCount;
    SliderBox shownVector;
    QLabel* status;
    QLabel* shown;  ///< the name of the dataset whose results the plots show
};

ProjectionWindow::ProjectionWindow(Workspace& workspace, Method method)
    : ModuleWindow(workspace), method_(std::move(method)) {}

ProjectionWindow::~ProjectionWindow() = default;

void ProjectionWindow::connectSharedControls() {
    controls_ = std::make_unique<Controls>(*this);
    controls_->savedCount.setLimits(1, 1);
    controls_->shownVector.setLimits(1, 1);

    auto* start = tagged<QAbstractButton>(*this, "btn_start");
    addDatasetPanel({tagged<QWidget>(*this, "availabledatasets"), tagged<QLabel>(*this, "txt_variables"),
                     tagged<QLabel>(*this, "txt_samples"), start});
    onLoad(tagged(*this, "loadfile"));
    onHelp(tagged(*this, "Doc"), method_.helpPage);
    on(start, &ProjectionWindow::btn_start_Callback);
    on(tagged(*this, "btn_reset"), &ProjectionWindow::btn_reset_Callback);
    on(tagged(*this, "mSave_PCA"), &ProjectionWindow::mSave_PCA_Callback);
    on(tagged(*this, "mSavePC"), &ProjectionWindow::mSavePC_Callback);
    on(tagged(*this, "mSaveDiscriminant"), [this] {
        warndlg(*this, "Discriminant data is not available. Please check whether LDA module has been "
                       "executed correctly");
    });
}

void ProjectionWindow::btn_reset_Callback() {
    controls_->original.reset();
    controls_->projected.reset();
    controls_->values->clearItems();
    controls_->savedCount.setEnabled(false);
    controls_->status->setText("Ready");
    controls_->shown->setText("-");
}

void ProjectionWindow::btn_start_Callback() {
    btn_reset_Callback();
    // A run that is stopped, or that fails before it has a projection of its own, leaves the window's
    // projection as it was, and the saves work on it: the window shows it again.
    const std::optional<Dataset> shown = std::exchange(thedata_, std::nullopt);
    bool projected = false;
    const auto showKept = qScopeGuard([&] {
        if (!projected) showAgain(shown);
    });
    const Dataset dataset = selectedDataset();
    controls_->status->setText("Processing..");
    drawnow();
    try {
        if (!analyse(dataset.matrix(), projected)) {
            warndlg(*this, "This data does not contain the output class column");
            return;
        }
        showResults(dataset);
        controls_->status->setText("Process Finished.");
    } catch (const std::exception& error) {
        warndlg(*this, "Error while processing data. The following error occured: " + errorText(error));
        controls_->status->setText("Error Occured");
    }
}

void ProjectionWindow::showAgain(const std::optional<Dataset>& shown) {
    if (!shown || dismissed()) return;
    try {
        showResults(*shown);
    } catch (const std::exception& error) {
        // Such as a lack of memory: the plots stay empty, as after a reset.
        btn_reset_Callback();
        std::cerr << "Error: " << error.what() << '\n';
    }
}

bool ProjectionWindow::analyse(const arma::mat& data, bool& projected) {
    const bool labelsFit = !coloursByClass() || areClassLabels(targetsOf(data));
    try {
        projection_ = project(data);
        projected = true;
    } catch (const SingularScatter&) {
        // Measured outputs make every sample a class of its own; that is what the user needs to hear.
        if (labelsFit) throw;
    }
    return labelsFit;
}

void ProjectionWindow::showResults(const Dataset& dataset) {
    const arma::mat& data = dataset.matrix();
    drawOriginal(data);
    drawProjected(data, method_.vectorName);
    controls_->values->draw(valuesPlot(projection_->eigval));
    if (controls_->weights->plot().empty()) controls_->weights->draw(weightsInvitation());

    controls_->original.offer(data.n_cols);
    controls_->projected.offer(projection_->ndata.n_cols);
    for (const SliderBox& chooser : {controls_->savedCount, controls_->shownVector}) {
        offerNumbers(chooser, projection_->eigvec.size());
        chooser.setEnabled(true);
    }
    controls_->savedCount.setNumber(1);
    thedata_ = dataset;
    controls_->shown->setText(toText(dataset.name));
}

void ProjectionWindow::drawOriginal(const arma::mat& data) {
    controls_->original.draw(data, styleFor(data), "Original Space", "Variable");
}

void ProjectionWindow::drawProjected(const arma::mat& data, const std::string& vectorName) {
    controls_->projected.draw(projection_->ndata, styleFor(data), method_.name + " Space", vectorName);
}

ScatterStyle ProjectionWindow::styleFor(const arma::mat& data) const {
    return {marker(), coloursByClass() ? targetsOf(data) : arma::vec()};
}

void ProjectionWindow::ovisualise() {
    if (thedata_) drawOriginal(thedata_->matrix());
}

void ProjectionWindow::pvisualise() {
    if (thedata_) drawProjected(thedata_->matrix(), "Principle Component");
}

void ProjectionWindow::redraw() {
    pvisualise();
    ovisualise();
}

void ProjectionWindow::slider_PC_Callback() {
    if (!thedata_) return;
    const auto number = static_cast<arma::uword>(controls_->shownVector.number());
    controls_->weights->draw(weightsPlot(projection_->eigvec.column(number - 1), number));
}

/// A run that stopped early may have left fewer vectors than the slider counts.
arma::uword ProjectionWindow::savedCount() const {
    return std::min(static_cast<arma::uword>(controls_->savedCount.number()), projection_->eigvec.size());
}

void ProjectionWindow::mSave_PCA_Callback() {
    if (projection_) return adddata(*this, workspace(), projection_->leading(savedCount()));
    warnOfMissing("%1 data is not available. Please check whether %1 module has been executed correctly");
}

void ProjectionWindow::mSavePC_Callback() {
    if (projection_) return adddata(*this, workspace(), projection_->eigvec.head(savedCount()));
    warnOfMissing("Eigen Matrix is not available. Please run the %1 module has been executed correctly");
}

void ProjectionWindow::warnOfMissing(const QString& text) {
    warndlg(*this, text.arg(toText(method_.name)));
}

}  // namespace brevak::projection
