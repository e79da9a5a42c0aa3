#include "ecos/classifiers/validation.h"

#include "ecos/classifiers/preparation.h"
#include "platform/numeric/refusal.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"

namespace brevak::ecos {
namespace {

struct Fold {
    double label;  ///< predicted for the sample left out
    arma::uword nodes;
};

LooResult leaveOneOut(
    const arma::mat& data, Progress& progress,
    const std::function<Fold(const arma::mat& training, const arma::mat& sample)>& runFold) {
    if (data.n_rows < 2) throw Refusal("Leave-one-out needs at least two samples.");
    const arma::vec labels = targetsOf(data);
    LooResult result{.NumC = classCount(labels),
                     .Teach = classNumbers(data, labels.min()),
                     .predicted = arma::vec(data.n_rows)};
    Steps steps(progress, static_cast<double>(data.n_rows),
                "Leave-One-Out cross validation is running. please wait");
    for (arma::uword row = 0; row < data.n_rows; ++row) {
        const Fold fold = runFold(withoutRow(data, row), data.row(row));
        result.predicted[row] = fold.label - labels.min() + 1;
        result.AveRn += static_cast<double>(fold.nodes);
        steps.advance();
    }
    result.AveRn /= static_cast<double>(data.n_rows);
    result.Error = errorRows(result.Teach, result.predicted);
    result.CorrectRate =
        static_cast<double>(data.n_rows - result.Error.n_rows) / static_cast<double>(data.n_rows);
    return result;
}

}  // namespace

LooResult ecoscloo(const arma::mat& data, const EcfParameters& parameters, Progress& progress) {
    return leaveOneOut(data, progress, [&](const arma::mat& training, const arma::mat& sample) {
        const EcfNetwork network = ecf41(training, parameters, progress);
        return Fold{ecfOutputs(inputsOf(sample), network).back() + network.MinOutput - 1, network.rn};
    });
}

LooResult ecoscloo(const arma::mat& data, EcmcParameters parameters, Progress& progress) {
    parameters.dispmode = -1;
    return leaveOneOut(data, progress, [&](const arma::mat& training, const arma::mat& sample) {
        const EcmcNetwork network = ecmc2(training, parameters, progress);
        return Fold{ecmc2s(sample, network).predictedClasses()[0] + network.MinOutput - 1, network.rn};
    });
}

EcfNetwork learnIncrementally(const arma::mat& data, EcfNetwork network, const IncrementalStep& onStep,
                              Progress& progress) {
    if (data.n_rows < 2) throw Refusal("Incremental learning needs at least two samples.");
    const arma::mat later = data.tail_rows(data.n_rows - 1);
    const arma::mat inputs = inputsOf(later);
    std::vector<double> predicted;
    // The closing pass, which tests the network on the last row, counts as one more step.
    Steps steps(progress, static_cast<double>(later.n_rows + 1),
                "Incremental learning in progress. Please wait...");
    for (arma::uword row = 0; row < later.n_rows; ++row) {
        network = ecf41(data.row(row), std::move(network), {}, progress);
        predicted.push_back(ecfOutputs(inputs.row(row), network).back());
        onStep(network, predicted);
        steps.advance();
    }

    network = ecf41s(data.tail_rows(1), std::move(network), steps.progress());
    network.Nd = data.n_rows;
    network.Input = scaledInputs(inputs, network.Mini, network.Maxi, network.Wvs);
    network.OriTeach = network.Teach = classNumbers(later, network.MinOutput);
    network.Out = arma::vec(predicted);
    network.Error = errorRows(network.Teach, network.Out);
    network.NumErr = network.Error.n_rows;
    network.CorrectRate = percentCorrect(later.n_rows, network.NumErr);
    steps.advance();
    return network;
}

}  // namespace brevak::ecos
