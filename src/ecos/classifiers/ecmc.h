#pragma once

#include <armadillo>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/matrix_list.h"
#include "platform/files/wanted.h"
#include "platform/numeric/progress.h"

// The classifier by evolving clustering. It builds its nodes by Manhattan distance and recalls by Euclidean
// distance. Labels and classes are as in ecf.h.

namespace brevak::ecos {

/// What is left out keeps its default; what is given is held to the limits shown.
struct EcmcParameters {
    std::optional<arma::rowvec> wvs;  ///< a weight per input
    std::optional<double> norm;       ///< 0.5 or more: scale the inputs
    std::optional<double> maxfield;   ///< 0.05 or more
    std::optional<double> minfield;   ///< 0 to 0.02
    std::optional<double> mofn;       ///< 1 or more
    std::optional<double> wthr;       ///< 0 to 1
    std::optional<double> dispmode;   ///< at most 1
    std::optional<double> rangeext;   ///< 0 to 0.4
};

/// The nodes of one class, in the order of their creation.
struct EcmcNodeSet {
    arma::mat w;           ///< centres, one row per node
    arma::vec r;           ///< radii
    arma::uword rn = 0;    ///< nodes
    MatrixList exc;        ///< per node, the training samples assigned to it
    arma::mat bc;          ///< the mean of the samples that each node grew over
    arma::rowvec order;    ///< creation numbers over the whole network
    arma::mat barycenter;  ///< the mean of each node's exc; for an empty one, the first node's centre

    /// The barycentre of a node whose samples are `list`.
    arma::rowvec barycentreOf(const arma::mat& list) const {
        return list.is_empty() ? arma::rowvec(w.row(0)) : arma::rowvec(arma::mean(list, 0));
    }

    /// Within a network, whose Ine and Nd bound the node set's fields: each node grew from a sample.
    static void fields(auto& self, auto&& field) {
        field("w", self.w, SizedBy{Size::atMost("Nd"), "Ine", true}, onlyFinite);
        field("r", self.r, SizedBy{Size::atMost("Nd"), 1, true}, onlyFinite);
        field("rn", self.rn);
        field("exc", self.exc, SizedBy{1, "rn", true, false, {{Size::atMost("Nd"), "Ine", true}}},
              onlyFinite);
        field("bc", self.bc, SizedBy{"rn", "Ine", true}, onlyFinite);
        field("order", self.order, SizedBy{1, "rn", true}, onlyFinite);
        field("barycenter", self.barycenter, SizedBy{"rn", "Ine", true}, onlyFinite);
    }
};

/// A classifier, with its training data and their recall: a row of Input, Teach and Out per sample of Nd.
struct EcmcNetwork {
    double MaxField = 100;   ///< every radius stays below this
    double MinField = 0.01;  ///< stored, and without effect
    double MofN = 3;         ///< nodes per class that score a sample outside all nodes
    double DispMode = 1;     ///< 1: reports on the console
    bool Norm = true;        ///< the inputs are scaled
    double RangeExt = 0.05;  ///< margin of the input ranges
    std::string Model = "ECM for Classification";
    std::string Module = "Training";
    double TrainTime = 0, TrainSap = 0, Time0 = 0;
    arma::uword Nd = 0, Nx = 0, Ine = 0, NumC = 0;  ///< samples, columns, inputs, classes
    arma::rowvec Wvs;                               ///< input weights
    std::optional<double> WThr;                     ///< stored, and without effect
    arma::mat Input;
    std::optional<arma::rowvec> Maxi, Mini;  ///< input ranges, if Norm
    arma::vec Teach;                         ///< desired classes
    double MinOutput = 1;                    ///< the label of class 1
    std::vector<EcmcNodeSet> w;              ///< per class
    arma::uword rn = 0;                      ///< nodes of all classes
    arma::mat Error;  ///< per misclassified sample: its number, desired class and predicted class
    arma::mat Out;    ///< predicted classes, one-of-k
    arma::uword NumErr = 0;
    double CorrectRate = 0;  ///< percent
    arma::vec OriTeach;      ///< as Teach

    static void fields(auto& self, auto&& field) {
        field("MaxField", self.MaxField, onlyFinite);
        field("MinField", self.MinField, onlyFinite);
        field("MofN", self.MofN, onlyFinite);
        field("DispMode", self.DispMode, onlyFinite);
        field("Norm", self.Norm);
        field("RangeExt", self.RangeExt, onlyFinite);
        field("Model", self.Model);
        field("Module", self.Module);
        field("TrainTime", self.TrainTime, onlyFinite);
        field("TrainSap", self.TrainSap, onlyFinite);
        field("Time0", self.Time0, onlyFinite);
        field("Nd", self.Nd);
        field("Nx", self.Nx);
        field("Ine", self.Ine);
        field("NumC", self.NumC);
        field("Wvs", self.Wvs, SizedBy{1, Size::atMost("Nx"), true}, onlyFinite);
        field("WThr", self.WThr, onlyFinite);
        field("Input", self.Input, SizedBy{"Nd", "Ine"}, onlyFinite);
        field("Maxi", self.Maxi, SizedBy{1, "Ine"}, onlyFinite);
        field("Mini", self.Mini, SizedBy{1, "Ine"}, onlyFinite);
        field("Teach", self.Teach, SizedBy{"Nd", 1}, onlyFinite);
        field("MinOutput", self.MinOutput, onlyFinite);
        field("w", self.w, SizedBy{1, "NumC"});
        field("rn", self.rn);
        field("Error", self.Error, SizedBy{Size::atMost("Nd"), 3, true}, onlyFinite);
        field("Out", self.Out, SizedBy{"Nd", "NumC"}, onlyFinite);
        field("NumErr", self.NumErr);
        field("CorrectRate", self.CorrectRate, onlyFinite);
        field("OriTeach", self.OriTeach, SizedBy{Size::atMost("Nd"), 1, true}, onlyFinite);
    }

    /// Throws the Misfit of the first part that disagrees with the counts or with the others, as a loaded
    /// network must not.
    void check() const;
    arma::vec predictedClasses() const;
};

/// A recall. Its fields mean what the network's do.
struct EcmcResult {
    double DispMode = 0;
    std::string Module = "ECMC1 Testing";
    arma::uword Nd = 0, Nx = 0, NumC = 0, Ine = 0;
    arma::mat Input;
    arma::vec Teach;
    arma::mat Error, Out;
    arma::uword NumErr = 0;
    double CorrectRate = 0;
    arma::vec OriTeach;

    arma::vec predictedClasses() const;
};

/// Trains a new classifier, on at least two classes. There is no continued training.
EcmcNetwork ecmc2(const arma::mat& data, const EcmcParameters& parameters = {},
                  Progress& progress = Progress::none());
EcmcResult ecmc2s(const arma::mat& data, const EcmcNetwork& network, Progress& progress = Progress::none());

}  // namespace brevak::ecos
