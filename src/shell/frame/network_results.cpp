#include "shell/frame/network_results.h"

#include "platform/neural/classifier.h"
#include "platform/numeric/measures.h"
#include "shell/data/class_coding.h"
#include "shell/frame/result_views.h"

namespace brevak {

void PredictionResults::showResults(NetworkMode mode, const arma::vec& targets, const arma::vec& outputs) {
    keepOutputs(outputs);
    output_ = targets;
    error_ = errorsOf(mode, targets, outputs);
    scoreBox("edit_rmse").setText(toText(rmse(error_)));
    scoreBox("edit_ndei").setText(toText(ndei(error_, targets)));
    menu_visualise_Callback();
}

void PredictionResults::showRecall() {
    axes().draw(recalledValuesView(res()));
}

std::optional<Plot> PredictionResults::view(int item) {
    return item == 0 ? outputsView(output_, res()) : errorsView(error_);
}

void ClassificationResults::showResults(NetworkMode, const arma::vec& targets, const arma::vec& outputs) {
    const arma::uword classes = noclass(targets);
    const arma::mat codedTargets = onetom(targets, classes);
    // Labels beyond the model's classes cannot be counted, but the outputs can still be saved.
    keepOutputs(outputs);
    forgetTargets();
    axes().clear();

    const Confusion confusion = confmat(onetom(outputs, classes), codedTargets);
    // confmat would count a lone class as the second of two.
    counts_ = classes == 1 ? arma::mat{confusion.numberCorrect} : confusion.counts;
    scoreBox("edit_accuracy").setText(toText(confusion.percentCorrect) + " %");
    menu_visualise_Callback();
}

void ClassificationResults::showRecall() {
    axes().draw(recalledClassesView(res(), noclass({})));
}

std::optional<Plot> ClassificationResults::view(int item) {
    return item == 0 ? confusionGrid(counts_) : classAccuracyBars(counts_);
}

arma::mat ClassificationResults::noCounts() {
    return confmat({}, {}).counts;
}

}  // namespace brevak
