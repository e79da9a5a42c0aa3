#include "ecos/efunn/efunn.h"
#include "ecos/predictor_windows/predictor_window.h"
#include "ecos/predictor_windows/predictor_windows.h"
#include "ui_efunnreg.h"

namespace brevak::ecos {
namespace {

class EfunnWindow : public PredictorWindow<EfunnNetwork, Ui::efunnreg, EfunnParameters> {
public:
    explicit EfunnWindow(Workspace& workspace)
        : PredictorWindow(workspace, predictorTexts(), "Learning: Sample ") {
        connectPredictor(ui.menu_sample, "doc/efunnHelp.htm");
        on(ui.menu_version, &EfunnWindow::enableBoxesOfVersion);
        enableBoxesOfVersion();
    }

private:
    EfunnVersion version() const { return static_cast<EfunnVersion>(ui.menu_version->currentIndex() + 1); }

    void enableBoxesOfVersion() {
        enable({ui.edit_lr1, ui.edit_lr2}, version() != EfunnVersion::SelfTuning);
        enable({ui.edit_maxfield, ui.edit_mofn}, version() == EfunnVersion::SelfTuning);
        ui.chk_recurrent->setEnabled(version() == EfunnVersion::Basic);
    }

    EfunnParameters readParameters() const override {
        const auto ifEnabled = [](const QLineEdit* box) {
            return box->isEnabled() ? std::optional(numberIn(box)) : std::nullopt;
        };
        return {.sthr = numberIn(ui.edit_sthr),
                .errthr = numberIn(ui.edit_errthr),
                .mf = wholeNumberIn(ui.edit_mf),
                .lr1 = ifEnabled(ui.edit_lr1),
                .lr2 = ifEnabled(ui.edit_lr2),
                .pruning = numberIn(ui.edit_pruning),
                .nodeage = numberIn(ui.edit_nodeage),
                .maxfield = ifEnabled(ui.edit_maxfield),
                .mofn = ifEnabled(ui.edit_mofn),
                .epochs = wholeNumberIn(ui.edit_epochs),
                .recurrent = ui.chk_recurrent->isChecked(),
                .version = static_cast<double>(version())};
    }

    void showParameters(const EfunnNetwork& network) override {
        const std::pair<QLineEdit*, double> boxes[] = {
            {ui.edit_sthr, network.Sthr},         {ui.edit_errthr, network.Errthr},
            {ui.edit_lr1, network.Lr1},           {ui.edit_lr2, network.Lr2},
            {ui.edit_pruning, network.Pruning},   {ui.edit_nodeage, network.NodeAge},
            {ui.edit_maxfield, network.MaxField}, {ui.edit_mofn, network.MofN},
            {ui.edit_epochs, network.Epochs}};
        for (const auto& [box, value] : boxes) box->setText(toText(value));
        showStructure(network);
    }

    /// What is fixed once a network exists.
    void showStructure(const EfunnNetwork& network) {
        ui.edit_mf->setText(toText(network.MF));
        ui.chk_recurrent->setChecked(network.Recurrent == 1);
        ui.menu_version->setCurrentIndex(static_cast<int>(network.Version) - 1);
        enableBoxesOfVersion();
    }

    static EfunnParameters shownAs(EfunnParameters typed, Display display) {
        typed.dispmode = static_cast<double>(display);
        return typed;
    }

    EfunnNetwork trainNew(const arma::mat& data, const EfunnParameters& typed, Display display) override {
        return efunn(data, shownAs(typed, display), progress());
    }

    EfunnNetwork trainFurther(const arma::mat& data, EfunnNetwork network, const EfunnParameters& typed,
                              Display display) override {
        network = efunn(data, std::move(network), shownAs(typed, display), progress());
        if (display == Display::Shown) showStructure(network);
        return network;
    }

    void finishIncremental(EfunnNetwork& network, const arma::mat&, const Prediction&) override {
        showStructure(network);
    }

    static Prediction shown(const auto& run, const EfunnNetwork& network) {
        return {run.Oriy, run.OriTeach, run.Abse, run.Rmse, run.Ndei, network.rn, run.Input, network.cw1};
    }

    Prediction trainingResult(const EfunnNetwork& network) const override { return shown(network, network); }

    Prediction test(const arma::mat& data, const EfunnNetwork& network) override {
        return shown(efunns(data, network, progress()), network);
    }

    /// The typed parameters change nothing of a network that exists.
    Prediction recall(const arma::mat& data, const EfunnNetwork& network, const EfunnParameters&) override {
        return test(network.feedsBack() ? withFirstTargetPredicted(data, network) : data, network);
    }

    /// A recurrent network starts a series from its first target, and a placeholder is no value to start
    /// from.
    arma::mat withFirstTargetPredicted(arma::mat data, EfunnNetwork network) {
        network.DispMode = static_cast<double>(Display::Silent);
        data(0, data.n_cols - 1) = predictRow(data.row(0), network);
        return data;
    }

    double predictRow(const arma::mat& row, const EfunnNetwork& network) override {
        return efunns(row, network, progress()).Out[0];
    }

    std::vector<std::string> ruleLines(EfunnNetwork& network) const override {
        return efunnf3_extractRules(network);
    }
};

}  // namespace

Window& efunnreg(Workspace& workspace) {
    return workspace.open<EfunnWindow>();
}

}  // namespace brevak::ecos
