#include "ecos/integration_window/integration_window.h"

#include "ecos/classifiers/integration.h"
#include "ecos/classifiers/preparation.h"
#include "platform/numeric/refusal.h"
#include "platform/ui/layout.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"
#include "shell/frame/module_window.h"
#include "shell/frame/network_files.h"
#include "shell/frame/perceptron_classifier.h"
#include "shell/frame/result_views.h"
#include "ui_integrategui.h"

namespace brevak::ecos {
namespace {

constexpr int searchMode = 0;
constexpr int confusionView = 0;

class IntegrationWindow : public ModuleWindow {
public:
    explicit IntegrationWindow(Workspace& workspace)
        : ModuleWindow(workspace),
          ui_(layOut<Ui::integrategui>(*this)),
          list1_(addDatasetPanel(
              {ui_->availabledatasets1, ui_->txt_variables1, ui_->txt_samples1, ui_->btn_start})),
          list2_(addDatasetPanel(
              {ui_->availabledatasets2, ui_->txt_variables2, ui_->txt_samples2, ui_->btn_start})) {
        onLoad(ui_->loadfile, {.selectLast = AfterLoad::Never});
        onRefresh(ui_->btn_refresh);
        onHelp(ui_->Doc, "doc/integrategui.txt");
        on(ui_->mloadnetwork1, [this] { loadInto(network1_, "Load First Network", ui_->txt_network1); });
        on(ui_->mloadnetwork2, [this] { loadInto(network2_, "Load Second Network", ui_->txt_network2); });
        on(ui_->btn_start, &IntegrationWindow::btn_start_Callback);
        on(ui_->menu_visualise, &IntegrationWindow::menu_visualise_Callback);

        on(ui_->btn_reset, &IntegrationWindow::btn_reset_Callback);
        on(ui_->savenetwork, [this] { perceptron().save(*this); });
        on(ui_->loadnetwork, [this] { perceptron().load(*this); });
        on(ui_->mSavePOutput, [this] { perceptron().saveOutput(*this); });
        ui_->integrateaxes->draw(blankView());
    }

private:
    PerceptronClassifier& perceptron() const { return workspace().kept<PerceptronClassifier>(); }

    void loadInto(std::optional<EcfNetwork>& network, const QString& title, QLabel* name) {
        const auto file =
            uigetfile(*this, title,
                      {{"Recognisable Network Files (*.mat)", "*.mat"}, {"MAT-files (*.mat)", "*.mat"}}, {});
        if (!file) return;
        network = readModel<EcfNetwork>(
            *file, {}, [](const EcfNetwork& read) { read.check(); }, progress());
        name->setText(toText(file->filename()));
    }

    void btn_start_Callback() {
        if (!network1_ || !network2_)
            return uiwait(warndlg(*this, "Not all networks are available. Please load both networks first"));
        try {
            const Dataset first = list1_.required();
            const Dataset second = list2_.required();
            const auto run = ui_->menu_mode->currentIndex() == searchMode ? &IntegrationWindow::search
                                                                          : &IntegrationWindow::apply;
            (this->*run)(first.matrix(), second.matrix());
        } catch (const std::exception& error) {
            ui_->txt_status->setText("Error: " + errorText(error));
            warndlg(*this,
                    "Unable to Process this dataset, please check the data used for training/testing is in "
                    "correct format and all correct networks have been loaded",
                    "Error on processing data");
        }
    }

    void search(const arma::mat& data1, const arma::mat& data2) {
        ui_->txt_status->setText("Searching...");
        const ScorePair scores = recall(inputsOf(data1), inputsOf(data2));
        const arma::vec desired = classNumbers(data1, network1_->MinOutput);
        const BestWeights best = searchWeights(scores, desired, progress());

        bw_ = best.bw;
        ui_->edit_accuracy->setText(toText(best.accuracy));
        QStringList lines;
        for (const double weight : bw_) lines << toText(weight);
        ui_->listbox_weights->setLines(lines);

        outputm_ = onetom(desired, network1_->NumC);
        resm_ = onetom(best.accuracy > 0 ? integratedClasses(scores, bw_) : arma::vec(), network1_->NumC);
        menu_visualise_Callback();
        ui_->txt_status->setText("Search Finished");
    }

    void apply(const arma::mat& inputs1, const arma::mat& inputs2) {
        if (bw_.is_empty()) throw Refusal("There are no weights yet. Search for them first.");
        ui_->txt_status->setText("Recalling...");
        const arma::vec classes = integratedClasses(recall(inputs1, inputs2), bw_);
        ui_->txt_status->setText("Recall Finished");
        saveOutputs(*this, classes, {.waits = true});
    }

    ScorePair recall(const arma::mat& inputs1, const arma::mat& inputs2) {
        drawnow();
        return recallBoth(*network1_, inputs1, *network2_, inputs2, progress());
    }

    void menu_visualise_Callback() {
        ui_->integrateaxes->draw(blankView());
        const arma::mat counts = confmat(resm_, outputm_).counts;
        if (ui_->menu_visualise->currentIndex() != confusionView)
            return ui_->integrateaxes->draw(classAccuracyBars(counts));
        Plot grid = confusionGrid(counts);
        grid.x.label = "Desired Output";
        grid.y.label = "Actual Output";
        ui_->integrateaxes->draw(std::move(grid));
    }

    void btn_reset_Callback() {
        ui_->integrateaxes->draw(blankView());
        perceptron().mlpclassnet.reset();
        ui_->edit_accuracy->clear();
        ui_->txt_status->setText("Initialised, Ready");
    }

    std::unique_ptr<Ui::integrategui> ui_;
    DatasetSelector& list1_;
    DatasetSelector& list2_;
    std::optional<EcfNetwork> network1_, network2_;
    arma::vec bw_;              ///< the weights of the last search
    arma::mat outputm_, resm_;  ///< its desired and integrated classes, one-of-k
};

}  // namespace

Window& integrategui(Workspace& workspace) {
    return workspace.open<IntegrationWindow>();
}

}  // namespace brevak::ecos
