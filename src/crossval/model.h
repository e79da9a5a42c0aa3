#pragma once

#include <armadillo>
#include <functional>
#include <stdexcept>

#include "platform/files/value.h"
#include "platform/numeric/progress.h"
#include "platform/numeric/random.h"
#include "platform/numeric/refusal.h"

// What every learner looks like to the validation engine. Data hold their targets in the last column.

namespace brevak::crossval {

struct Run {
    arma::uword classes;  ///< of the whole dataset; 0 for prediction
    Random& random;
    Progress& progress;
    /// Whether a learner whose progress window is one of its parameters shows it: a save that trains again
    /// does, a session's run, under the bar of all the sessions, does not.
    bool showsProgress = false;
    /// Of a local model whose neighbours' classes are numbered from 1: the label that each of them stands
    /// for.
    const arma::vec* labels = nullptr;
};

/// The value of a model that a session keeps, given back the data that the model learned. It may train the
/// model again, which `progress` shows and can stop.
using Saver = std::function<Value(const arma::mat& training, Progress& progress)>;

/// A trained model of any method.
struct Model {
    /// One output per row; a classifier answers with the labels of its training data.
    std::function<arma::vec(const arma::mat& data, const Run&)> predict;
    /// The value that the method's own window saves and loads.
    std::function<Value()> saved;
    /// What a session keeps of the model that learned `training`: no more than Save Network needs besides
    /// them. Of a learner that gives the same model again from the same data, parameters and draws, that is
    /// its recipe, and the saver trains it again.
    std::function<Saver(const arma::mat& training)> keep;
    bool finite = true;
};

/// A learner whose parameters are set.
using Fit = std::function<Model(const arma::mat& data, const Run&)>;

/// A learner declines its data. That ends one session, where any other error ends the whole run.
class DataRefused : public Refusal {
public:
    using Refusal::Refusal;
};

}  // namespace brevak::crossval
