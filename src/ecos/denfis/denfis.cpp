#include "ecos/denfis/denfis.h"

#include <fmt/format.h>

#include "ecos/denfis/inference.h"
#include "ecos/denfis/rules.h"
#include "ecos/denfis/scaling.h"
#include "platform/numeric/cputime.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/parameters.h"
#include "platform/text/numbers.h"

namespace brevak::ecos {
namespace {

/// One bar for the whole run, counted in samples, when the model shows one.
Steps runSteps(const DenfisModel& model, Progress& progress, double passes) {
    return {progress, passes * static_cast<double>(model.Nd),
            model.DispMode != 0
                ? std::optional<std::string_view>("DENFIS model is being created. Please wait...")
                : std::nullopt};
}

/// The parameters that a re-training may change too.
void applyParameters(DenfisModel& model, const DenfisParameters& parameters, arma::uword samples) {
    setParameter(model.Dthr, parameters.dthr, 0.02, 0.5);
    setParameter(model.ReEpochs, parameters.reepochs, 1, 500);
    setParameter(model.OnLine, parameters.online);
    setParameter(model.ForgetFact, parameters.forgetfact, 0.5, 1);
    setParameter(model.DispMode, parameters.dispmode);
    setParameter(model.MinNumS, parameters.minnums, static_cast<double>(model.Ine + 3),
                 static_cast<double>(samples));
    setParameter(model.MofN, parameters.mofn, 2);
    setParameter(model.NdeiDisp, parameters.ndeidisp);
}

/// Tunes the premises in passes over all samples.
void denfis1_train(DenfisModel& model, double epochs, Steps& steps) {
    Inference inference;
    arma::rowvec outputs(model.Nd);
    model.LearnRmse.set_size(epochs >= 1 ? static_cast<arma::uword>(epochs) : 0);
    for (arma::uword pass = 0; pass < model.LearnRmse.n_elem; ++pass) {
        for (arma::uword sample = 0; sample < model.Nd; ++sample) {
            steps.advance();
            outputs[sample] = inference.output(model, model.Input, sample);
            inference.denfis1_learn(model, model.Teach[sample]);
        }
        model.LearnRmse[pass] = rmse(inTargetUnits(model, outputs) - model.OriTeach.t());
    }
}

/// Evolves the rules and tunes their premises on one sample after another.
void denfis1_train1(DenfisModel& model, Steps& steps) {
    Inference inference;
    for (arma::uword sample = 0; sample < model.Nd; ++sample) {
        steps.advance();
        evolveRules(model, sample);
        for (int step = 1; step <= model.ReEpochs1; ++step) {
            inference.output(model, model.Input, sample);
            inference.denfis1_learn(model, model.Teach[sample]);
        }
    }
}

/// Calls `step` before each row.
arma::rowvec outputsStepping(const DenfisModel& model, const arma::mat& inputs, const auto& step) {
    Inference inference;
    arma::rowvec outputs(inputs.n_rows);
    for (arma::uword row = 0; row < inputs.n_rows; ++row) {
        step();
        outputs[row] = inference.output(model, inputs, row);
    }
    return outputs;
}

arma::rowvec scaledOutputs(const DenfisModel& model, const arma::mat& inputs, Progress& progress) {
    return outputsStepping(model, inputs, [&progress] { progress.pulse(); });
}

void denfis1_eva1(DenfisModel& model, const auto& step) {
    model.y = outputsStepping(model, model.Input, step);
    model.Oriy = inTargetUnits(model, model.y);
    model.Abse = model.Oriy - model.OriTeach.t();
    model.Rmse = rmse(model.Abse);
    if (model.NdeiDisp != 0) model.Ndei = ndei(model.Abse, model.OriTeach);
}

void reportLine(const std::string& label, const std::string& value) {
    fmt::print("    {:<27}{}\n", label + ":", value);
}

void reportErrors(const DenfisModel& model, const std::string& stage) {
    reportLine(stage + " RMSE", withDecimals(model.Rmse, 3));
    if (model.NdeiDisp > 0) reportLine(stage + " NDEI", withDecimals(model.Ndei.value_or(0), 3));
    reportLine(stage + " Time (CPU-time)", withDecimals(cputime() - model.Time0, 1));
}

/// Counts as one pass over the samples.
void finishTraining(DenfisModel& model, Steps& steps) {
    backScaleRules(model);
    denfis1_eva1(model, [&steps] { steps.advance(); });
    model.TrainSap += model.Nd;
    model.TrainTime += cputime() - model.Time0;
    if (model.DispMode != 1) return;
    fmt::print(" \n        Learning Results\n");
    reportLine("Number of Fuzzy Rules", std::to_string(model.rn));
    reportLine("Learning Epochs", num2str(model.Epochs));
    reportErrors(model, "Learning");
}

}  // namespace

DenfisModel denfis1(const arma::mat& data, const DenfisParameters& parameters, Random& random,
                    Progress& progress) {
    DenfisModel model;
    fixRanges(model, data);
    setParameter(model.Epochs, parameters.epochs, 1, 500);
    setParameter(model.ReEpochs1, parameters.reepochs1, 1, 10);
    applyParameters(model, parameters, data.n_rows);
    takeData(model, data, random);
    arma::inplace_trans(model.Teach);

    const double passes = std::floor(std::max(model.Epochs, 0.0)) + 3;
    Steps steps = runSteps(model, progress, passes);
    denfis1_partition(model, steps);
    denfis1_train(model, model.Epochs, steps);
    finishTraining(model, steps);
    denfis1_extractRules(model, progress);
    return model;
}

DenfisModel denfis1(const arma::mat& data, DenfisModel model, const DenfisParameters& parameters,
                    Random& random, Progress& progress) {
    applyParameters(model, parameters, data.n_rows);
    denfis1_retrain(data, model, random, progress);
    denfis1_extractRules(model, progress);
    return model;
}

void denfis1_retrain(const arma::mat& data, DenfisModel& model, Random& random, Progress& progress) {
    takeData(model, data, random);
    model.Module = "Re-Training";
    const double passes = model.OnLine > 0 ? 2 : std::floor(std::max(model.ReEpochs, 0.0)) + 2;
    Steps steps = runSteps(model, progress, passes);
    if (model.OnLine > 0) {
        denfis1_train1(model, steps);
    } else {
        for (arma::uword sample = 0; sample < model.Nd; ++sample) {
            steps.advance();
            evolveRules(model, sample);
        }
        denfis1_train(model, model.ReEpochs, steps);
    }
    finishTraining(model, steps);
    if (model.OnLine > 0) model.LearnRmse = arma::join_rows(model.LearnRmse, arma::rowvec{model.Rmse});
}

DenfisModel denfis1s(const arma::mat& data, DenfisModel model, Random& random, Progress& progress) {
    takeData(model, data, random);
    model.TrainTime = 0;
    model.TrainSap = 0;
    model.Model = "Brevak_denfis1s";
    model.Module = "Testing";
    denfis1_eva1(model, [&progress] { progress.pulse(); });
    if (model.NdeiDisp != 0 && standardDeviation(model.OriTeach) == 0) model.Ndei = model.Rmse;

    const arma::rowvec last = model.Input.tail_rows(1);
    arma::vec& values = model.Ry.emplace(model.rn);
    for (arma::uword rule = 0; rule < model.rn; ++rule) values[rule] = functionValue(model.Fun[rule], last);

    if (model.DispMode == 1) {
        fmt::print(" \n         Testing Results\n");
        reportErrors(model, "Testing");
    }
    return model;
}

arma::vec denfisOutputs(const arma::mat& inputs, const DenfisModel& model, Random& random,
                        Progress& progress) {
    return inTargetUnits(model, scaledOutputs(model, scaledInputs(model, inputs, random), progress)).t();
}

}  // namespace brevak::ecos
