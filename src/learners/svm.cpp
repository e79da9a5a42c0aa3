#include "learners/svm.h"

#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <vector>

#include "learners/svm_solver.h"
#include "platform/numeric/available_memory.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"

namespace brevak::learners {
namespace {

constexpr double reducedFraction = 0.5;

// The bar of a training: each classifier has an equal share, of which its kernel takes the first tenth. Each
// Newton iteration then covers part of what is left of the share, as most trainings end long before the
// iterations run out.
constexpr double kernelShare = 0.1;
constexpr double iterationShare = 0.3;

double afterIteration(arma::uword classifier, int iteration) {
    const double newtonPart = 1 - std::pow(1 - iterationShare, iteration);
    return static_cast<double>(classifier) + kernelShare + (1 - kernelShare) * newtonPart;
}

/// The most bytes that training one classifier holds at once: its kernel rows with the solver's column, its
/// Hessian, and a slice of rows for the Hessian's sums.
double trainingBytes(const arma::mat& samples, KernelCode code) {
    const auto rows = static_cast<double>(samples.n_rows);
    const double width =
        code == KernelCode::Linear ? static_cast<double>(samples.n_cols) : std::floor(reducedFraction * rows);
    const auto sliceRows = static_cast<double>(hessianSliceRows);
    return static_cast<double>(sizeof(double)) * (rows + width + 1) * (width + 1) +
           static_cast<double>(sizeof(double)) * (width + 1) * sliceRows;
}

/// The multiply-adds of training one classifier, about: its kernel, and the sums and factor of one Newton
/// step, which the first step takes and mostly the last.
double trainingWork(const arma::mat& samples, KernelCode code) {
    const auto rows = static_cast<double>(samples.n_rows);
    const auto features = static_cast<double>(samples.n_cols);
    const double width = code == KernelCode::Linear ? features : std::floor(reducedFraction * rows);
    const double order = width + 1;
    const double kernel = code == KernelCode::Linear ? 0 : rows * width * (features + 1);
    return kernel + rows * order * order / 2 + order * order * order / 3;
}

/// What the training of one classifier draws, in the order drawn.
struct ClassifierDraws {
    std::optional<arma::uvec> nuSamples;
    arma::uvec reducedRows;  ///< empty for the linear kernel, which has no reduced set
};

/// One two-class classifier, trained on labels of +1 and -1.
struct Classifier {
    Hyperplane plane;
    arma::mat reducedSet;
};

/// Trains one classifier from its draws, telling `afterKernel` and `afterIteration` as each ends.
Classifier svmtrain(const arma::mat& samples, const arma::vec& signs, Kernel kernel,
                    const ClassifierDraws& draws, Progress& progress,
                    const std::function<void()>& afterKernel,
                    const std::function<void(int)>& afterIteration) {
    const double nu = estimatedNu(samples, signs, draws.nuSamples);
    ReducedKernel reduced;
    if (kernel.code == KernelCode::Linear) {
        reduced.K.set_size(samples.n_rows, samples.n_cols + 1);
        reduced.K.head_cols(samples.n_cols) = samples;
        // A look at each of the samples: long enough, for many of them, to be held apart.
        progress.runLong([&reduced, &samples] { reduced.finite = samples.is_finite(); });
    } else {
        reduced = reducedKernel(samples, draws.reducedRows, kernel, progress);
    }
    if (!reduced.finite) throw Refusal("The kernel values are not finite. Try another kernel parameter.");
    afterKernel();
    const NewtonSettings settings{.afterIteration = afterIteration};
    return {bvak_svmcore(std::move(reduced.K), signs, nu, progress, settings), std::move(reduced.Abar)};
}

SvmModel bvak_svmtrain(const arma::mat& samples, const arma::vec& labels, Kernel kernel, Random& random,
                       Progress& progress) {
    if (samples.n_rows != labels.n_elem) {
        throw Refusal(" Error: different number of training patterns and their labels.");
    }
    if (!trainableLabels(labels)) throw Refusal(std::string(dataTestText(DataTestCode::LabelGap)));
    const double bytes = trainingBytes(samples, kernel.code);
    requireMemory(bytes);
    SvmModel model{.noclass = classCount(labels)};
    if (model.noclass == 1)
        std::cout << "Warning: your samples are all from one class. Thus, 1-SVM is adopted\\n.\n";

    const arma::uword classifiers = model.noclass > 2 ? model.noclass : 1;
    Steps bar(progress, static_cast<double>(classifiers), "Please wait while SVM model is being created...");
    // Every classifier's draws come first, in the order of the classifiers, so that they are the same
    // whichever trains first.
    std::vector<ClassifierDraws> draws(classifiers);
    std::vector<arma::vec> signs(classifiers);
    for (arma::uword classifier = 0; classifier < classifiers; ++classifier) {
        signs[classifier] =
            2 * arma::conv_to<arma::vec>::from(labels == static_cast<double>(classifier + 1)) - 1;
        draws[classifier].nuSamples = nuSamples(samples.n_rows, random);
        if (kernel.code != KernelCode::Linear)
            draws[classifier].reducedRows = reducedRows(samples.n_rows, reducedFraction, random);
    }
    // The classifiers are apart from each other, each on a free core where their memory fits at once; else
    // one after another, each with the cores for its long calls.
    std::vector<Classifier> trained(classifiers);
    const bool apart =
        availableMemory() >= static_cast<double>(classifiers) * bytes &&
        tasksApart(classifiers, static_cast<double>(classifiers) * trainingWork(samples, kernel.code),
                   progress, [&](std::size_t classifier, Progress& own) {
                       trained[classifier] = svmtrain(
                           samples, signs[classifier], kernel, draws[classifier], own, [] {}, [](int) {});
                   });
    if (!apart) {
        for (arma::uword classifier = 0; classifier < classifiers; ++classifier) {
            trained[classifier] = svmtrain(
                samples, signs[classifier], kernel, draws[classifier], progress,
                [&] { bar.advanceTo(static_cast<double>(classifier) + kernelShare); },
                [&](int iteration) { bar.advanceTo(afterIteration(classifier, iteration)); });
        }
    }
    bar.advanceTo(static_cast<double>(classifiers));
    for (const Classifier& classifier : trained) {
        model.w = arma::join_rows(model.w, classifier.plane.w);
        model.gamma = arma::join_rows(model.gamma, arma::rowvec{classifier.plane.gamma});
        model.SVs = arma::join_rows(model.SVs, classifier.reducedSet);
        model.Ns = arma::join_rows(model.Ns, arma::rowvec{static_cast<double>(classifier.reducedSet.n_cols)});
        model.para = arma::join_cols(model.para, arma::rowvec{static_cast<double>(kernel.code), kernel.mu});
    }
    return model;
}

/// The decision values of one classifier of a consistent model.
arma::vec bvak_svmclasscore(const arma::mat& samples, const SvmModel& model, arma::uword classifier,
                            Progress& progress) {
    const Kernel kernel{static_cast<KernelCode>(model.para(classifier, 0)), model.para(classifier, 1)};
    const arma::vec weights = model.w.col(classifier);
    if (kernel.code == KernelCode::Linear) {
        if (samples.n_cols != weights.n_elem) throw std::logic_error("non-compatible sizes");
        return samples * weights - model.gamma(classifier);
    }
    const arma::mat setsSoFar = model.SVs.head_cols((classifier + 1) * weights.n_elem);
    return svmdecisions(samples, setsSoFar.tail_cols(weights.n_elem), kernel, weights, progress) -
           model.gamma(classifier);
}

}  // namespace

bool trainableLabels(const arma::vec& labels) {
    return !labels.is_empty() && isint(labels) && labels.min() == 1;
}

void SvmModel::check() const {
    if (noclass == 0) throw Misfit("the field noclass is 0, where a trained model has a class at least");
    const arma::uword classifiers = noclass > 2 ? noclass : 1;
    // The headers tie gamma, Ns and para to the columns of w, and SVs to its rows.
    if (w.n_cols != classifiers || Ns.n_elem != classifiers || gamma.n_elem != classifiers ||
        arma::size(para) != arma::size(classifiers, 2)) {
        throw Misfit(
            fmt::format("noclass = {} takes {} classifier{}, where w, gamma, Ns and para have {}, {}, {} "
                        "and {}",
                        noclass, classifiers, classifiers == 1 ? "" : "s", w.n_cols, gamma.n_elem, Ns.n_elem,
                        para.n_rows));
    }
    const auto allAre = [this](KernelCode code) {
        return arma::all(para.col(0) == static_cast<double>(code));
    };
    if (allAre(KernelCode::Linear)) return;
    if (!allAre(KernelCode::Polynomial) && !allAre(KernelCode::Gaussian))
        throw Misfit("the field para gives its classifiers kernels of different or unknown kinds");
    if (!arma::all(Ns == static_cast<double>(w.n_rows))) {
        throw Misfit(
            fmt::format("the field w has {} rows, where Ns gives each classifier a reduced set of {}",
                        w.n_rows, Ns.n_elem == 0 ? 0.0 : Ns[0]));
    }
    if (SVs.n_cols != w.n_elem) {
        throw Misfit(fmt::format("the field SVs has {} columns, where w gives {} reduced sets of {}",
                                 SVs.n_cols, w.n_cols, w.n_rows));
    }
}

bool SvmModel::consistent() const {
    try {
        check();
        return true;
    } catch (const Misfit&) {
        return false;
    }
}

SvmModel bvak_svmchoice(const arma::mat& samples, const arma::vec& labels, KernelChoice choice,
                        double parameter, Random& random, Progress& progress) {
    Kernel kernel{choice == KernelChoice::Gaussian ? KernelCode::Gaussian : KernelCode::Polynomial,
                  parameter};
    if (choice == KernelChoice::Linear) kernel = {};
    return bvak_svmtrain(samples, labels, kernel, random, progress);
}

SvmDecisions bvak_svmclass(const arma::mat& samples, const SvmModel& model, Progress& progress) {
    if (!model.consistent()) throw Refusal("There is no trained support vector model.");
    const arma::uword inputs =
        model.para(0, 0) == static_cast<double>(KernelCode::Linear) ? model.w.n_rows : model.SVs.n_rows;
    if (samples.n_cols != inputs) throw Refusal("The data do not have the model's inputs.");
    arma::mat values(samples.n_rows, model.Ns.n_elem);
    // The classifiers apart from each other, each on a free core, where the kernels that they may make whole
    // fit at once. A kernel value costs its features' products and an exponential or a power, about 20
    // multiply-adds.
    const auto rows = static_cast<double>(samples.n_rows);
    const double width = std::max(static_cast<double>(model.w.n_rows), static_cast<double>(samples.n_cols));
    const auto classifiers = static_cast<double>(values.n_cols);
    constexpr double valueWork = 20;
    const bool apart =
        availableMemory() >= classifiers * rows * width * static_cast<double>(sizeof(double)) &&
        tasksApart(values.n_cols,
                   classifiers * rows * width * (static_cast<double>(samples.n_cols) + valueWork), progress,
                   [&](std::size_t classifier, Progress& own) {
                       values.col(classifier) = bvak_svmclasscore(samples, model, classifier, own);
                   });
    for (arma::uword classifier = 0; classifier < values.n_cols && !apart; ++classifier) {
        values.col(classifier) = bvak_svmclasscore(samples, model, classifier, progress);
    }
    const arma::uvec classes = values.n_cols > 1 ? rowMaximumIndices(values) : arma::uvec(values < 0);
    return {arma::conv_to<arma::vec>::from(classes) + 1, values.t()};
}

SvmModel relabelled(const SvmModel& model, const arma::vec& labels) {
    const arma::uword classifiers = model.Ns.n_elem;
    const bool linear = model.para(0, 0) == static_cast<double>(KernelCode::Linear);
    if (!model.consistent() || labels.n_elem != (classifiers == 1 ? 2 : classifiers) || !isint(labels) ||
        labels.min() < 1 || !labels.is_sorted("strictascend")) {
        throw std::logic_error("The labels do not name the classes of the model.");
    }
    if (arma::all(labels == arma::regspace(1, labels.n_elem))) return model;

    const arma::uword width = model.w.n_rows;
    const auto setOf = [&](arma::uword classifier) -> arma::mat {
        if (linear || width == 0) return arma::mat(model.SVs.n_rows, 0);
        return model.SVs.cols(classifier * width, (classifier + 1) * width - 1);
    };
    SvmModel numbered{.noclass = static_cast<arma::uword>(labels.max())};
    for (arma::uword label = 1; label <= numbered.noclass; ++label) {
        const auto answered = std::ranges::find(labels, static_cast<double>(label));
        arma::vec weights(width, arma::fill::zeros);
        double threshold = std::numeric_limits<double>::max();
        arma::mat set = setOf(0);
        if (answered != labels.end()) {
            const auto answer = static_cast<arma::uword>(answered - labels.begin());
            // A single classifier's second class is where its decision value is below 0.
            const arma::uword classifier = classifiers == 1 ? 0 : answer;
            const double sign = classifiers == 1 && answer == 1 ? -1 : 1;
            weights = sign * model.w.col(classifier);
            threshold = sign * model.gamma(classifier);
            set = setOf(classifier);
        }
        numbered.w = arma::join_rows(numbered.w, weights);
        numbered.gamma = arma::join_rows(numbered.gamma, arma::rowvec{threshold});
        numbered.SVs = arma::join_rows(numbered.SVs, set);
        numbered.Ns = arma::join_rows(numbered.Ns, arma::rowvec{static_cast<double>(set.n_cols)});
        numbered.para = arma::join_cols(numbered.para, model.para.row(0));
    }
    return numbered;
}

arma::vec scoreProfile(const arma::mat& scores) {
    if (scores.is_empty()) return {};
    const arma::mat series = scores.n_cols == 1 ? scores : scores.t();
    const arma::vec profile = scores.n_rows == 1
                                  ? arma::vec(arma::abs(series))
                                  : arma::vec((columnMaxima(series) - columnMinima(series)).t());
    return profile / maximum(profile).value;
}

std::string_view dataTestText(DataTestCode code) {
    switch (code) {
        case DataTestCode::Usable: break;
        case DataTestCode::LabelsNotOneRow: return "Error 1:label data should be one row.";
        case DataTestCode::HasNaN: return "Error 2:dataset contains missing value NaN.";
        case DataTestCode::HasInf: return "Error 3:dataset contains missing value Inf or -Inf.";
        case DataTestCode::LabelGap:
            return "Error 4:Label data should be 1,2...,n without interval greater than 1";
    }
    return {};
}

DataTest bvak_dattest(const arma::mat& samples, const arma::mat& labels) {
    if (labels.n_rows != 1) return {DataTestCode::LabelsNotOneRow};
    const arma::vec column = labels.t();
    if (samples.has_nan()) return {DataTestCode::HasNaN, column};
    if (samples.has_inf()) return {DataTestCode::HasInf, column};
    if (arma::any(arma::diff(arma::vec(column(sortOrder(column)))) > 1))
        return {DataTestCode::LabelGap, column};
    return {DataTestCode::Usable, column + (arma::any(column == 0) ? 1 : 0)};
}

}  // namespace brevak::learners
