#pragma once

#include <armadillo>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/matrix_list.h"
#include "platform/files/text_lines.h"

namespace brevak::ecos {

/// What is left out keeps the model's value; what is given is held to the limits shown.
struct DenfisParameters {
    std::optional<double> dthr;       ///< 0.02 to 0.5
    std::optional<double> epochs;     ///< 1 to 500; a new model only
    std::optional<double> reepochs;   ///< 1 to 500
    std::optional<double> reepochs1;  ///< 1 to 10; a new model only
    std::optional<double> online;
    std::optional<double> forgetfact;  ///< 0.5 to 1
    std::optional<double> dispmode;
    std::optional<double> minnums;  ///< the inputs plus 3, to the number of samples
    std::optional<double> mofn;     ///< 2 or more
    std::optional<double> ndeidisp;
};

/// Fuzzy rules, each a Gaussian per input and a linear function, with the data and results of the last run.
/// Values are in scaled units (inputs 0 to 1, target 1 to 2) unless their name begins with Ori.
struct DenfisModel {
    double Ha = 0.3, Hm = 0.05, Hsig = 0.5;  ///< learning rates of Ra, Rm and Sigma
    double Epochs = 50;
    double Dthr = 0.1;    ///< a sample farther than this from every rule makes a new one
    double MofN = 3;      ///< rules that form an output
    double MinNumS = 24;  ///< least samples behind a rule's function
    double ForgetFact = 0.95;
    double FindBinary = 1;
    double OnLine = 1;  ///< above 0: re-train sample by sample; else in ReEpochs passes
    double ReEpochs = 50;
    double ReEpochs1 = 20;                ///< tuning steps per sample when re-training on line
    double TrainTime = 0, Time0 = 0;      ///< processor seconds: in all, and at the start of the last run
    arma::uword Nd = 0, Nx = 0, Ine = 0;  ///< samples, columns, inputs
    arma::uword TrainSap = 0;             ///< samples learned in all
    std::string Model = "Brevak_denfis1";
    std::string Module = "Training";
    arma::rowvec MaxInput, MinInput;
    double MaxTeach = 2, MinTeach = 1;
    double DistType = 3;
    double DispMode = 1;                        ///< not 0: a progress window; 1: also a report on the console
    double RangeExti = 0.05, RangeExtt = 0.05;  ///< margins of the input and target ranges
    double NdeiDisp = 1;                        ///< not 0: compute the NDEI; above 0: also report it
    double Sigma0 = 0.5, Ra0 = 0.95, MaxRa = 1, MinRa = 0.5;
    arma::mat OriInput;
    arma::vec OriTeach;
    arma::rowvec BinaryV;     ///< numbers of the two-valued inputs
    arma::rowvec Maxi, Mini;  ///< input ranges, in data units
    arma::mat Input;
    arma::mat Teach;            ///< a column after the first training, else a row
    double Maxt = 0, Mint = 0;  ///< target range, in data units
    arma::uword rn = 0;         ///< rules
    arma::mat Rm0, Rm;          ///< centres as created and as tuned, a row per rule
    arma::mat Ra, Sigma;        ///< amplitudes and widths
    MatrixList P;               ///< per rule, the inverse normal matrix of its fit
    VectorList Fun;             ///< per rule, the intercept and the coefficients
    arma::rowvec Forget;
    arma::rowvec LearnRmse;  ///< per pass, then per on-line re-training
    arma::mat OriSigma0, OriSigma, OriRm0, OriRm;
    arma::rowvec y, Oriy;  ///< outputs
    arma::rowvec Abse;     ///< output minus target, in data units
    double Rmse = 0;
    std::optional<double> Ndei;
    std::string ExtractedRules;    ///< the rules as one text
    TextLines ExtRn;               ///< as lines
    std::string DispRules;         ///< as lines that end in "|"
    std::optional<arma::vec> Ry;   ///< after a recall: every rule that it had, at the last sample
    std::optional<arma::vec> Out;  ///< after incremental learning: its predictions

    /// Of the rules, which only grow: a line for each rule, and two for each of its inputs and for its
    /// intercept, then an empty line.
    static Size ruleLines() { return Size("rn") * "Ine" * 2 + Size("rn") * 2 + 1; }
    static Size mostRuleLines() { return Size::atMost(ruleLines()); }
    /// The rules as one text: their lines, each of a number or two of two decimals (at most 313 characters
    /// each) and a few words, and a separator each.
    static SizedBy mostRuleCharacters() {
        return {1, Size::atMost((ruleLines() + 1) * mostRuleLineCharacters), true};
    }
    static constexpr std::uint64_t mostRuleLineCharacters = 1024;

    static void fields(auto& self, auto&& field) {
        field("Ha", self.Ha, onlyFinite);
        field("Hm", self.Hm, onlyFinite);
        field("Hsig", self.Hsig, onlyFinite);
        field("Epochs", self.Epochs, onlyFinite);
        field("Dthr", self.Dthr, onlyFinite);
        field("MofN", self.MofN, onlyFinite);
        field("MinNumS", self.MinNumS, onlyFinite);
        field("ForgetFact", self.ForgetFact, onlyFinite);
        field("FindBinary", self.FindBinary, onlyFinite);
        field("OnLine", self.OnLine, onlyFinite);
        field("ReEpochs", self.ReEpochs, onlyFinite);
        field("ReEpochs1", self.ReEpochs1, onlyFinite);
        field("TrainTime", self.TrainTime, onlyFinite);
        field("Time0", self.Time0, onlyFinite);
        field("Nd", self.Nd);
        field("Nx", self.Nx);
        field("Ine", self.Ine);
        field("TrainSap", self.TrainSap);
        field("Model", self.Model);
        field("Module", self.Module);
        field("MaxInput", self.MaxInput, SizedBy{1, "Ine"}, onlyFinite);
        field("MinInput", self.MinInput, SizedBy{1, "Ine"}, onlyFinite);
        field("MaxTeach", self.MaxTeach, onlyFinite);
        field("MinTeach", self.MinTeach, onlyFinite);
        field("DistType", self.DistType, onlyFinite);
        field("DispMode", self.DispMode, onlyFinite);
        field("RangeExti", self.RangeExti, onlyFinite);
        field("RangeExtt", self.RangeExtt, onlyFinite);
        field("NdeiDisp", self.NdeiDisp, onlyFinite);
        field("Sigma0", self.Sigma0, onlyFinite);
        field("Ra0", self.Ra0, onlyFinite);
        field("MaxRa", self.MaxRa, onlyFinite);
        field("MinRa", self.MinRa, onlyFinite);
        field("OriInput", self.OriInput, SizedBy{"Nd", "Ine"}, onlyFinite);
        field("OriTeach", self.OriTeach, SizedBy{"Nd", 1}, onlyFinite);
        field("BinaryV", self.BinaryV, SizedBy{1, Size::atMost("Ine"), true}, onlyFinite);
        field("Maxi", self.Maxi, SizedBy{1, "Ine"}, onlyFinite);
        field("Mini", self.Mini, SizedBy{1, "Ine"}, onlyFinite);
        field("Input", self.Input, SizedBy{"Nd", "Ine"}, onlyFinite);
        field("Teach", self.Teach, SizedBy{.rows = "Nd", .columns = 1, .orEmpty = true, .eitherWay = true},
              onlyFinite);
        field("Maxt", self.Maxt, onlyFinite);
        field("Mint", self.Mint, onlyFinite);
        field("rn", self.rn);
        field("Rm0", self.Rm0, SizedBy{"rn", "Ine"}, onlyFinite);
        field("Rm", self.Rm, SizedBy{"rn", "Ine"}, onlyFinite);
        field("Ra", self.Ra, SizedBy{"rn", "Ine"}, onlyFinite);
        field("Sigma", self.Sigma, SizedBy{"rn", "Ine"}, onlyFinite);
        const Size terms = Size("Ine") + 1;
        // Every command takes each rule's P and function, so neither may be empty.
        field("P", self.P, SizedBy{1, "rn", false, false, {{terms, terms}}}, onlyFinite);
        field("Fun", self.Fun, SizedBy{1, "rn", false, false, {{terms, 1}}}, onlyFinite);
        field("Forget", self.Forget, SizedBy{1, "rn"}, onlyFinite);
        // A pass of the last training in passes, and one more for each training on line since, however many:
        // the history of the model, which no count follows.
        field("LearnRmse", self.LearnRmse, SizedBy{1, Size::any(), true}, onlyFinite);
        field("OriSigma0", self.OriSigma0, SizedBy{"rn", "Ine"}, onlyFinite);
        field("OriSigma", self.OriSigma, SizedBy{"rn", "Ine"}, onlyFinite);
        field("OriRm0", self.OriRm0, SizedBy{"rn", "Ine"}, onlyFinite);
        field("OriRm", self.OriRm, SizedBy{"rn", "Ine"}, onlyFinite);
        field("y", self.y, SizedBy{1, "Nd", true}, onlyFinite);
        field("Oriy", self.Oriy, SizedBy{1, "Nd"}, onlyFinite);
        field("Abse", self.Abse, SizedBy{1, "Nd"}, onlyFinite);
        field("Rmse", self.Rmse, onlyFinite);
        field("Ndei", self.Ndei);
        field("ExtractedRules", self.ExtractedRules, mostRuleCharacters());
        field("ExtRn", self.ExtRn, SizedBy{mostRuleLines(), 1, true});
        field("DispRules", self.DispRules, mostRuleCharacters());
        // Later trainings keep these, of a recall and of incremental learning: the rules only grow, and the
        // predictions are those of any data.
        field("Ry", self.Ry, SizedBy{Size::atMost("rn"), 1, true}, onlyFinite);
        field("Out", self.Out, SizedBy{Size::any(), 1, true}, onlyFinite);
    }

    /// Throws the Misfit of the first part that disagrees with the counts or with the others, as a loaded
    /// model must not.
    void check() const;
    /// Whether every field that is declared finite is, as a training must leave the model for a reader to
    /// take it.
    bool finite() const;
};

}  // namespace brevak::ecos
