#pragma once

#include <armadillo>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/matrix_list.h"
#include "platform/files/wanted.h"
#include "platform/numeric/progress.h"

// The evolving classifier function. The last column of `data` holds whole labels; inside a network the
// classes are numbered from 1, as label - MinOutput + 1.

namespace brevak::ecos {

/// What is left out keeps the network's value; what is given is held to the limits shown.
struct EcfParameters {
    std::optional<arma::rowvec> wvs;  ///< a weight per input
    std::optional<double> maxfield;   ///< 0.02 to 1
    std::optional<double> minfield;   ///< 0 or more; above MaxField it becomes MaxField - 0.02
    std::optional<double> epochs;     ///< 1 to 20
    std::optional<double> mofn;       ///< 1 or more
    std::optional<double> mf;         ///< at most 11; a new network only; throws below 1 or fractional
    std::optional<double> disttype;   ///< 1 to 3; a new network only
    std::optional<double> dispmode;   ///< at most 1
    std::optional<double> rangeext;   ///< 0 to 0.4; a new network only
};

/// The rule nodes of one class, in the order of their creation.
struct EcfNodeSet {
    // A network holds one per class, and a class may have no node: each field costs what it holds.
    Compact<arma::mat> w;         ///< centres: a fuzzified sample per row
    Compact<arma::rowvec> order;  ///< creation numbers over the whole network
    Compact<arma::vec> r;         ///< radii, which may be negative
    Compact<arma::vec> maxr;      ///< their ceilings
    arma::uword rn = 0;           ///< nodes
    Compact<arma::mat>
        barycenter;         ///< the mean of each node's list; for an empty list, the first node's centre
    MatrixList exc;         ///< per node, a row for each sample it took: the sample, then its number
    Compact<arma::mat> w2;  ///< the row 1, 0 per node
    Compact<arma::rowvec> exAccomBy;  ///< the length of each list after the last training
    Compact<arma::mat> w1;            ///< as w

    /// The barycentre of a node whose list is `list`.
    arma::rowvec barycentreOf(const arma::mat& list) const {
        return list.is_empty()
                   ? arma::rowvec(w->row(0))
                   : arma::rowvec(arma::sum(list.head_cols(w->n_cols), 0) / static_cast<double>(list.n_rows));
    }

    /// Within a network, whose Ine, MF and TrainSap bound the node set's fields. Before rn, a sample learned
    /// in a pass, of at most 20, makes at most one node. A list gains a row for each sample that a training
    /// or the recall that ends incremental learning takes, which no count of the network follows: it holds
    /// the history of its node.
    static void fields(auto& self, auto&& field) {
        // Made once: a network holds a node set per class, and every one is read and written through here.
        static const Size centre = Size("Ine") * "MF";
        static const Size made = Size::atMost(Size("TrainSap") * 20);
        static const SizedBy centres{made, centre, true}, order{1, made, true}, radii{made, 1, true},
            perNode{"rn", centre, true}, lists{1, "rn", true, false, {{Size::any(), centre + 1, true}}},
            rows{"rn", 2, true}, lengths{1, "rn", true};
        field("w", self.w, centres, onlyFinite);
        field("order", self.order, order, onlyFinite);
        field("r", self.r, radii, onlyFinite);
        field("maxr", self.maxr, radii, onlyFinite);
        field("rn", self.rn);
        field("barycenter", self.barycenter, perNode, onlyFinite);
        field("exc", self.exc, lists, onlyFinite);
        field("w2", self.w2, rows, onlyFinite);
        field("exAccomBy", self.exAccomBy, lengths, onlyFinite);
        field("w1", self.w1, perNode, onlyFinite);
    }
};

/// A classifier, with the data and results of its last training, recall or incremental learning.
///
/// Its data and results have one of two layouts, as the run that left them. Training, continued training
/// and a recall hold a row of Input, Teach and Out per sample of Nd, Out with the class scores before the
/// predicted class, and Error with the case of each miss. Incremental learning predicts every sample but
/// the first of Nd from those before it: a row of each per prediction, Out with only the predicted class,
/// and Error without the case. Its EX is that of its last recall, of one sample.
struct EcfNetwork {
    double MaxField = 0.6;   ///< largest radius
    double MinField = 0.01;  ///< radius of a new node
    double Epochs = 4;
    arma::uword MF = 2;             ///< membership functions per input; 1 leaves the inputs as they are
    double MofN = 3, DistType = 3;  ///< stored, and without effect
    double RangeExt = 0.05;         ///< margin of the input ranges
    double DispMode = 1;            ///< stored; nothing is printed
    std::string Model = "ECF41";
    std::string Module = "Training";
    double TrainTime = 0;      ///< processor seconds of the last training
    arma::uword TrainSap = 0;  ///< samples learned in all
    double Time0 = 0;
    arma::uword Nd = 0, Nx = 0, Ine = 0, NumC = 0;  ///< samples, columns, inputs, classes
    arma::rowvec Wvs;                               ///< input weights
    arma::rowvec Maxi, Mini;                        ///< input ranges
    arma::mat Input;                                ///< scaled
    arma::mat EX;                                   ///< fuzzified as one matrix; continued training leaves it
    arma::vec Teach;                                ///< desired classes
    double MinOutput = 1;                           ///< the label of class 1
    std::vector<EcfNodeSet> w;                      ///< per class
    arma::uword NumEles = 0;                        ///< length of a fuzzified sample
    double SqrtNumEles = 0;                         ///< divides every distance
    arma::uword rn = 0;                             ///< nodes of all classes
    arma::mat Error;  ///< per misclassified sample: its number, desired class, predicted class, and 1, 2 or 3
                      ///< for lying inside nodes of one class, of several, or of none
    arma::mat Out;    ///< per sample: a score for each class, then the predicted class; or only that class
    arma::uword NumErr = 0;
    double CorrectRate = 0;  ///< percent
    arma::vec OriTeach;      ///< Teach of the last training, or of incremental learning

    static void fields(auto& self, auto&& field) {
        field("MaxField", self.MaxField, onlyFinite);
        field("MinField", self.MinField, onlyFinite);
        field("Epochs", self.Epochs, onlyFinite);
        field("MF", self.MF);
        field("MofN", self.MofN, onlyFinite);
        field("DistType", self.DistType, onlyFinite);
        field("RangeExt", self.RangeExt, onlyFinite);
        field("DispMode", self.DispMode, onlyFinite);
        field("Model", self.Model);
        field("Module", self.Module);
        field("TrainTime", self.TrainTime, onlyFinite);
        field("TrainSap", self.TrainSap);
        field("Time0", self.Time0, onlyFinite);
        field("Nd", self.Nd);
        field("Nx", self.Nx);
        field("Ine", self.Ine);
        field("NumC", self.NumC);
        field("Wvs", self.Wvs, SizedBy{1, "Ine"}, onlyFinite);
        field("Maxi", self.Maxi, SizedBy{1, "Ine"}, onlyFinite);
        field("Mini", self.Mini, SizedBy{1, "Ine"}, onlyFinite);
        field("Input", self.Input, SizedBy{Size::atMost("Nd"), "Ine"}, onlyFinite);
        // Continued training keeps the EX of an earlier run, of other data, and a recall makes its own.
        field("EX", self.EX, SizedBy{Size::atMost(Size("TrainSap") + "Nd"), Size("Ine") * "MF", true},
              onlyFinite);
        field("Teach", self.Teach, SizedBy{Size::atMost("Nd"), 1}, onlyFinite);
        field("MinOutput", self.MinOutput, onlyFinite);
        field("w", self.w, SizedBy{1, "NumC"});
        field("NumEles", self.NumEles);
        field("SqrtNumEles", self.SqrtNumEles, onlyFinite);
        field("rn", self.rn);
        field("Error", self.Error, SizedBy{Size::atMost("Nd"), Size::atMost(4), true}, onlyFinite);
        field("Out", self.Out, SizedBy{Size::atMost("Nd"), Size::atMost(Size("NumC") + 1)}, onlyFinite);
        field("NumErr", self.NumErr);
        field("CorrectRate", self.CorrectRate, onlyFinite);
        field("OriTeach", self.OriTeach, SizedBy{Size::atMost(Size("TrainSap") + "Nd"), 1, true}, onlyFinite);
    }

    /// Throws the Misfit of the first part that disagrees with the counts or with the others, as a loaded
    /// network must not.
    void check() const;
    /// Whether the data and results are those of incremental learning.
    bool isIncremental() const { return Out.n_cols == 1 && Out.n_rows + 1 == Nd; }
    arma::vec predictedClasses() const { return Out.tail_cols(1); }
};

/// Trains a new classifier.
EcfNetwork ecf41(const arma::mat& data, const EcfParameters& parameters = {},
                 Progress& progress = Progress::none());
/// Goes on training `network`. Throws for other columns, or for a label outside its classes.
EcfNetwork ecf41(const arma::mat& data, EcfNetwork network, const EcfParameters& parameters,
                 Progress& progress = Progress::none());

/// Recalls: `network` with the data and results of this run. The data are fuzzified as one matrix, so a value
/// outside the training range shifts the memberships of every sample. A class without nodes scores 0.
EcfNetwork ecf41s(const arma::mat& data, EcfNetwork network, Progress& progress = Progress::none());
/// Only the Out of that recall, for rows of inputs.
arma::mat ecfOutputs(const arma::mat& inputs, const EcfNetwork& network,
                     Progress& progress = Progress::none());

/// Counts per class, from class 1.
struct ClassSummary {
    arma::rowvec correct;
    arma::rowvec wrong;
    arma::rowvec event;  ///< samples tested
};

/// Counts the recall `result` of `data` in at least `classes` classes, numbered as the network numbers them.
/// Samples whose label lies below the network's lowest are not counted.
ClassSummary summaryn(const EcfNetwork& result, const arma::mat& data, arma::uword classes);

}  // namespace brevak::ecos
