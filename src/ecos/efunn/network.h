#pragma once

#include <armadillo>
#include <optional>

#include "platform/files/wanted.h"

namespace brevak::ecos {

enum class EfunnVersion { Basic = 1, SelfTuning = 2, TakagiSugeno = 3 };

/// What is left out keeps the network's value; what is given is held to the limits shown.
struct EfunnParameters {
    std::optional<double> sthr;       ///< 0.4 to 0.99
    std::optional<double> errthr;     ///< 0.01 to 0.6
    std::optional<double> mf;         ///< 2 to 11; a new network only
    std::optional<double> lr1, lr2;   ///< 0 to 0.6
    std::optional<double> pruning;    ///< at most 1
    std::optional<double> nodeage;    ///< 10 or more
    std::optional<double> aggintev;   ///< accepted; nothing aggregates
    std::optional<double> maxfield;   ///< 0 to 1
    std::optional<double> mofn;       ///< 1 to 12
    std::optional<double> epochs;     ///< 1 to 500
    std::optional<double> recurrent;  ///< at most 1; a new network only
    std::optional<double> dispmode;   ///< at most 1
    std::optional<double> ndeidisp;
    std::optional<double> version;  ///< an EfunnVersion; a new network only
};

/// Rule nodes over inputs and a target scaled to [0, 1], with the data and results of the last training.
struct EfunnNetwork {
    double Sthr = 0.9;              ///< least activation at which a node learns a sample
    double Errthr = 0.1;            ///< largest error of the winning output membership at which it does
    arma::uword MF = 3;             ///< membership functions per variable
    double Lr1 = 0.01, Lr2 = 0.01;  ///< learning rates of w1 and w2
    double Pruning = -1;            ///< above 0: the least mean activation that keeps an old node
    double NodeAge = 60;            ///< a node is old after this many samples
    double MaxField = 0.5;          ///< largest radius of a self-tuning node
    arma::uword MofN = 3;           ///< nodes that form a self-tuning output
    arma::uword Epochs = 1;
    double Recurrent = 0;  ///< 1: the basic version takes its previous output as one more input
    double DispMode = 1;   ///< not 0: a progress window; 1: also a report on the console
    double NdeiDisp = 0;   ///< above 0: the reports give the NDEI
    EfunnVersion Version = EfunnVersion::Basic;
    double RangeExt = 0.05;  ///< margin of the ranges
    double Counter = 20;
    double TrainTime = 0, Time0 = 0;  ///< processor seconds; TrainTime is 0 only before the first training
    arma::uword TrainSap = 0;         ///< samples learned in all
    arma::uword Nd = 0, Nx = 0, Ine = 0;  ///< samples, columns, inputs
    arma::rowvec Maxi, Mini;              ///< input ranges
    double Maxt = 0, Mint = 0;            ///< target range
    arma::mat Input;
    arma::vec Teach, OriTeach;    ///< targets, scaled and as given
    arma::uword rn = 0, nrn = 0;  ///< nodes: now, and ever created
    arma::mat crn;                ///< per node: 1, the sample that created it, its creation number
    arma::mat prn;                ///< per pruned node: the last two of those
    arma::mat arn;                ///< aggregated nodes: none
    arma::rowvec taa1, age;       ///< per node: summed activation, samples seen
    arma::rowvec lrate, exAccomBy, sthr, maxRadius;  ///< per self-tuning node
    arma::mat w1, w2;      ///< per node: memberships of its centre and of its output
    arma::rowvec w3;       ///< centres of the membership functions
    arma::mat cw1;         ///< per node: its crisp centre
    arma::rowvec ExtRn;    ///< if not empty, the numbers of the only nodes that further training keeps
    arma::vec abserr;      ///< output minus target
    arma::vec rmse, ndei;  ///< over the samples so far
    arma::vec Out;
    double Rmse = 0, Ndei = 0;
    arma::vec Abse;  ///< absolute errors
    arma::vec Oriy;  ///< as Out

    /// Of the rules of any node ever made: a line for the node, one for each variable and one for its output,
    /// then an empty line.
    static Size mostRuleLines() { return Size::atMost(Size("nrn") * "Ine" + Size("nrn") * 3 + 1); }

    static void fields(auto& self, auto&& field) {
        field("Sthr", self.Sthr, onlyFinite);
        field("Errthr", self.Errthr, onlyFinite);
        field("MF", self.MF);
        field("Lr1", self.Lr1, onlyFinite);
        field("Lr2", self.Lr2, onlyFinite);
        field("Pruning", self.Pruning, onlyFinite);
        field("NodeAge", self.NodeAge, onlyFinite);
        field("MaxField", self.MaxField, onlyFinite);
        field("MofN", self.MofN);
        field("Epochs", self.Epochs);
        field("Recurrent", self.Recurrent, onlyFinite);
        field("DispMode", self.DispMode, onlyFinite);
        field("NdeiDisp", self.NdeiDisp, onlyFinite);
        field("Version", self.Version);
        field("RangeExt", self.RangeExt, onlyFinite);
        field("Counter", self.Counter, onlyFinite);
        field("TrainTime", self.TrainTime, onlyFinite);
        field("Time0", self.Time0, onlyFinite);
        field("TrainSap", self.TrainSap);
        field("Nd", self.Nd);
        field("Nx", self.Nx);
        field("Ine", self.Ine);
        field("Maxi", self.Maxi, SizedBy{1, "Ine"}, onlyFinite);
        field("Mini", self.Mini, SizedBy{1, "Ine"}, onlyFinite);
        field("Maxt", self.Maxt, onlyFinite);
        field("Mint", self.Mint, onlyFinite);
        field("Input", self.Input, SizedBy{"Nd", "Ine"}, onlyFinite);
        field("Teach", self.Teach, SizedBy{"Nd", 1, true}, onlyFinite);
        field("OriTeach", self.OriTeach, SizedBy{"Nd", 1}, onlyFinite);
        field("rn", self.rn);
        field("nrn", self.nrn);
        field("crn", self.crn, SizedBy{"rn", 3}, onlyFinite);
        field("prn", self.prn, SizedBy{Size::atMost("nrn"), 2, true}, onlyFinite);
        // Nothing aggregates nodes.
        field("arn", self.arn, SizedBy{std::uint64_t{0}, std::uint64_t{0}, true}, onlyFinite);
        field("taa1", self.taa1, SizedBy{1, "rn"}, onlyFinite);
        field("age", self.age, SizedBy{1, "rn"}, onlyFinite);
        // Pruning keeps these only for the nodes that a self-tuning network keeps.
        const SizedBy perNodeEver{1, Size::atMost("nrn"), true};
        field("lrate", self.lrate, perNodeEver, onlyFinite);
        field("exAccomBy", self.exAccomBy, perNodeEver, onlyFinite);
        field("sthr", self.sthr, perNodeEver, onlyFinite);
        field("maxRadius", self.maxRadius, perNodeEver, onlyFinite);
        // A recurrent network's centres have one more variable, its previous output.
        field("w1", self.w1, SizedBy{"rn", Size::atMost((Size("Ine") + 1) * "MF")}, onlyFinite);
        field("w2", self.w2, SizedBy{"rn", "MF"}, onlyFinite);
        field("w3", self.w3, SizedBy{1, "MF"}, onlyFinite);
        field("cw1", self.cw1, SizedBy{"rn", "Ine"}, onlyFinite);
        field("ExtRn", self.ExtRn, SizedBy{1, Size::atMost("rn"), true}, onlyFinite);
        field("abserr", self.abserr, SizedBy{"Nd", 1, true}, onlyFinite);
        field("rmse", self.rmse, SizedBy{"Nd", 1, true}, onlyFinite);
        field("ndei", self.ndei, SizedBy{"Nd", 1, true});
        field("Out", self.Out, SizedBy{"Nd", 1}, onlyFinite);
        field("Rmse", self.Rmse, onlyFinite);
        field("Ndei", self.Ndei);
        field("Abse", self.Abse, SizedBy{"Nd", 1, true}, onlyFinite);
        field("Oriy", self.Oriy, SizedBy{"Nd", 1}, onlyFinite);
    }

    bool feedsBack() const { return Recurrent == 1 && Version == EfunnVersion::Basic; }
    /// Throws the Misfit of the first part that disagrees with the counts or with the others, as a loaded
    /// network must not.
    void check() const;
    /// Whether every field that is declared finite is, as a training must leave the network for a reader to
    /// take it.
    bool finite() const;
};

/// A recall. Its fields mean what the network's do.
struct EfunnResult {
    arma::uword Nd = 0, Nx = 0, Ine = 0;
    double NdeiDisp = 0;
    arma::vec ndei;  ///< 0 unless NdeiDisp is above 0
    arma::mat OriInput, Input;
    arma::vec OriTeach, Teach;
    double Time0 = 0;  ///< processor seconds taken
    arma::vec rmse, abserr, Out;
    arma::uword rn = 0;
    arma::vec Abse;
    double Rmse = 0, Ndei = 0;
    arma::vec Oriy;
};

}  // namespace brevak::ecos
