#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crossval/methods.h"
#include "shell/data/cvsplit.h"
#include "shell/data/dataset_list.h"
#include "shell/data/normdata.h"

namespace brevak::crossval {

/// The wizard's choices that the report repeats word for word.
namespace choice {
inline constexpr const char* inductive = "Inductive";
inline constexpr const char* squareRoot = "Square Root of N";
inline constexpr const char* twoEighths = "N^2/8";
inline constexpr const char* threeEighths = "N^3/8";
inline constexpr const char* smallestClass = "N of the smallest class";
inline constexpr const char* euclidean = "Euclidean Distance";
inline constexpr const char* manhattan = "Manhattan Distance";
inline constexpr const char* allFeatures = "No Feature Selection";
inline constexpr const char* signalNoiseRatio = "Signal Noise Ratio";
}  // namespace choice

struct CvSettings {
    const Method* method = nullptr;
    std::vector<std::string> param;  ///< an answer to each of the method's items
    double folds = 0;                ///< their number, or below 1 the share of the first of two
    SplitMode resamplemode = SplitMode::Sequential;
    bool normalise = true;
    /// Inductive, or the size of a local training set: one of the four rules, or a number as it was typed.
    std::string trainmode = choice::inductive;
    std::string distance_measure = choice::euclidean;
    std::string feature_selection;  ///< empty when the question was not answered
    double feature_num = 0;         ///< 0 for all features

    bool inductive() const { return trainmode == choice::inductive; }
    bool classifies() const { return method->task == Task::Classification; }
};

/// What the sessions of one wizard run share.
struct CvPlan : CvSettings {
    Dataset cdata;                  ///< normalised, if that was asked for
    std::vector<arma::uvec> parts;  ///< the rows of each fold
    double trainsize = 0;           ///< neighbours per local model
};

struct SessionData {
    arma::mat traindata;  ///< every other fold, in fold order
    arma::mat testdata;
};

/// What a session keeps of its last model, for Save Network: its recipe, or its record less what the rows
/// that it learned give back.
struct KeptModel {
    Saver saved;
    /// Of a local model, the rows of the session's training data that it learned, nearest first.
    std::optional<arma::uvec> neighbours;
};

/// One fold to test on, and the results of its last run. Its matrices are cut only when they are asked for.
struct CvSession {
    std::shared_ptr<const CvPlan> plan;
    std::size_t fold = 0;
    std::optional<KeptModel> model;    ///< of a transductive run, the last local one
    std::optional<arma::vec> poutput;  ///< one per test sample; absent unless the last run finished
    /// Of a run that finished without a model to keep: why, in the terms of the session's own samples, as in
    /// "its training samples are all of class 2, which answers every test sample without a model".
    std::string noModel;

    /// With feature selection, the best inputs by the training rows alone, in rank order.
    SessionData data() const;
    arma::vec testTargets() const;
    /// From the smallest label of the whole dataset to the largest; 0 for prediction.
    arma::uword classes() const;
    /// How the session list names it.
    std::string line() const;
};

struct NewSessions : NormalisationNotices {
    std::vector<CvSession> sessions;
};

/// One session per fold; a hold-out has two. The inputs are normalised over the whole dataset.
NewSessions createsessions(const CvSettings& settings, Dataset cdata, Random& random,
                           Progress& progress = Progress::none());

}  // namespace brevak::crossval
