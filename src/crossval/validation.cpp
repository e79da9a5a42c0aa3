#include "crossval/validation.h"

#include <fmt/format.h>

#include "ecos/classifiers/distances.h"
#include "networks/training_options.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"

namespace brevak::crossval {
namespace {

struct Outcome {
    arma::vec outputs;
    std::optional<Model> model;
    std::optional<arma::uvec> neighbours;  ///< of a local model, as KeptModel has them
    arma::mat learned;                     ///< what the model learned, if it is kept
    std::string noModel = {};              ///< without a model: why, as CvSession says it
};

bool oneClass(const arma::mat& data) {
    return !data.is_empty() && arma::all(targetsOf(data) == data.back());
}

Outcome inductive(const Fit& fit, const SessionData& data, const Run& run) {
    if (data.traindata.is_empty()) throw Refusal("The session has no training samples.");
    Model model = fit(data.traindata, run);
    if (!model.finite) throw Refusal("The training did not arrive at a finite model.");
    return {data.testdata.is_empty() ? arma::vec() : model.predict(data.testdata, run), std::move(model)};
}

/// Finds the training samples nearest to one test sample after another. Equally near ones keep the order that
/// the previous test sample gave them.
class Neighbourhood {
public:
    Neighbourhood(const arma::mat& traindata, const CvPlan& plan)
        : inputs_(inputsOf(traindata)),
          distance_(plan.distance_measure == choice::manhattan ? ecos::Distance::Manhattan
                                                               : ecos::Distance::Euclidean) {
        if (!(plan.trainsize >= 1 && plan.trainsize <= static_cast<double>(traindata.n_rows))) {
            throw Refusal(
                fmt::format("A local model cannot be trained on {} of the session's {} training samples.",
                            num2str(plan.trainsize), traindata.n_rows));
        }
        size_ = static_cast<arma::uword>(plan.trainsize);
        order_ = arma::regspace<arma::uvec>(0, traindata.n_rows - 1);
    }

    /// Their rows in the training data, nearest first.
    arma::uvec nearest(const arma::mat& sample) {
        const arma::vec distances = ecos::ndist(inputs_, inputsOf(sample), distance_);
        order_ = arma::uvec(order_(sortOrder(distances(order_))));
        return order_.head(size_);
    }

private:
    arma::mat inputs_;
    ecos::Distance distance_;
    arma::uword size_ = 0;
    arma::uvec order_;
};

/// Replaces the labels by 1 to m, and gives the label that each of those stands for.
arma::vec renumberClasses(arma::mat& data) {
    const arma::vec present = arma::unique(targetsOf(data));
    data.col(data.n_cols - 1).transform([&](double label) {
        return static_cast<double>(std::ranges::find(present, label) - present.begin() + 1);
    });
    return present;
}

/// What a model learned: the training data or, of a local model, its neighbours among them, with their own
/// labels also where the model numbered their classes from 1. A model trained again on them, an evolving
/// classifier, learns each class apart and in the order of the labels, so it comes back the same, its classes
/// numbered as the dataset numbers them: saved, it answers what the session answered in a window that knows
/// no other labels.
arma::mat learned(arma::mat traindata, const std::optional<arma::uvec>& neighbours) {
    if (neighbours) return traindata.rows(*neighbours);
    return traindata;
}

/// Predicts `sample` by a model of its neighbours, which becomes the latest model. Neighbours of one class
/// answer with it, and leave the latest model as it was.
double localOutput(const Method& method, const Fit& fit, const arma::mat& traindata, const arma::uvec& rows,
                   const arma::mat& sample, const Run& run, Outcome& latest) {
    const bool classifies = method.task == Task::Classification;
    arma::mat neighbours = traindata.rows(rows);
    if (classifies && oneClass(neighbours)) return neighbours.back();
    const arma::vec labels = method.renumbersClasses ? renumberClasses(neighbours) : arma::vec();
    Run numbered = run;
    if (method.renumbersClasses) numbered.labels = &labels;
    try {
        latest.model = fit(neighbours, numbered);
        latest.neighbours = rows;
    } catch (const networks::NetworkNotFinite&) {
        // One poor neighbourhood does not end the session. As among any NaN outputs, the first class wins.
        latest.model.reset();
        latest.neighbours.reset();
        latest.noModel = fmt::format("the model that it trained last, on the {} training samples nearest to "
                                     "a test sample, has weights "
                                     "that are not finite",
                                     rows.n_elem);
        return classifies ? 1 : arma::datum::nan;
    }
    const double output = arma::as_scalar(latest.model->predict(sample, run));
    return method.renumbersClasses ? labels(static_cast<arma::uword>(output) - 1) : output;
}

Outcome transductive(const CvPlan& plan, const Fit& fit, const SessionData& data, const Run& run) {
    Neighbourhood neighbourhood(data.traindata, plan);
    // Until a neighbourhood of two classes or more trains a model.
    Outcome outcome{
        arma::vec(data.testdata.n_rows),
        {},
        {},
        {},
        fmt::format("the {} training samples nearest to {} are all of one class, which answers {} without a "
                    "model",
                    static_cast<arma::uword>(plan.trainsize),
                    data.testdata.n_rows == 1 ? "its test sample" : "each of its test samples",
                    data.testdata.n_rows == 1 ? "it" : "each")};
    for (arma::uword row = 0; row < data.testdata.n_rows; ++row) {
        run.progress.pulse();
        const arma::mat sample = data.testdata.row(row);
        outcome.outputs(row) = localOutput(*plan.method, fit, data.traindata, neighbourhood.nearest(sample),
                                           sample, run, outcome);
    }
    return outcome;
}

Outcome validate(const CvSession& session, const Run& run) {
    const CvPlan& plan = *session.plan;
    const Method& method = *plan.method;
    const Fit fit = method.prepare(Answers(method.items, plan.param));
    SessionData data = session.data();
    if (method.needsTwoClasses && oneClass(data.traindata)) {
        return {arma::vec(data.testdata.n_rows, arma::fill::value(data.traindata.back())),
                {},
                {},
                {},
                fmt::format("its training samples are all of class {}, which answers every test sample "
                            "without a model",
                            num2str(data.traindata.back()))};
    }
    Outcome outcome = plan.inductive() || method.alreadyLocal ? inductive(fit, data, run)
                                                              : transductive(plan, fit, data, run);
    if (outcome.model && !method.variable.empty())
        outcome.learned = learned(std::move(data.traindata), outcome.neighbours);
    return outcome;
}

}  // namespace

void validatenetwork(CvSession& session, Random& random, Progress& progress) {
    session.model.reset();
    session.poutput.reset();
    session.noModel.clear();
    Outcome outcome = validate(session, {session.classes(), random, progress});
    if (outcome.model && outcome.model->finite && !session.plan->method->variable.empty()) {
        session.model = {outcome.model->keep(outcome.learned), std::move(outcome.neighbours)};
    } else if (outcome.model) {
        session.noModel = "the model that it trained last has weights that are not finite";
    } else {
        session.noModel = std::move(outcome.noModel);
    }
    session.poutput = std::move(outcome.outputs);
}

Value savedModel(const CvSession& session, Progress& progress) {
    if (!session.model) throw std::logic_error("The session keeps no model.");
    return session.model->saved(learned(session.data().traindata, session.model->neighbours), progress);
}

}  // namespace brevak::crossval
