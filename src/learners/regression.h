#pragma once

#include <armadillo>
#include <string>

#include "platform/files/wanted.h"
#include "platform/numeric/progress.h"

// Neither fit tests its data: a singular system or a constant column gives NaN, for the caller to judge.

namespace brevak::learners {

/// (1 + inputs) x outputs, the bias row first.
using MlrCoefficients = arma::mat;

/// Multiple linear regression, by least squares. A large system is solved apart from the windows, which
/// `progress` keeps repainting.
MlrCoefficients mlrfit(const arma::mat& inputs, const arma::mat& targets,
                       Progress& progress = Progress::none());
/// Throws unless there is a coefficient for each input.
arma::mat mlrout(const MlrCoefficients& coefficients, const arma::mat& inputs);

/// The formula of the first output on one line, and of every output on a line each, as a window shows it: of
/// a model of many inputs, the first terms (ShownText).
std::string mlrformula(const MlrCoefficients& coefficients);
std::string mlrclassformula(const MlrCoefficients& coefficients);

/// A power law between inputs and a target that are each scaled to a positive range, and its last results.
struct LogRegModel {
    std::string Nume;                   ///< the function that gave the results
    arma::rowvec MaxInput, MinInput;    ///< the scaled range of each input
    double MaxTeach = 0, MinTeach = 0;  ///< the scaled range of the target
    arma::rowvec Maxi, Mini;            ///< the training range of each input
    double Maxt = 0, Mint = 0;          ///< the training range of the target
    arma::vec LogB;                     ///< the logarithm of the factor, then an exponent per input
    arma::vec Out;
    arma::vec Errs;  ///< output minus target
    double MAE = 0, RMSE = 0;

    static void fields(auto& self, auto&& field) {
        // The inputs, and the samples of the last results, are those of the data, which nothing counts. A
        // test of an input far below the training range gives NaN in Out and the errors.
        const Size inputs = Size::columnsOf("MaxInput");
        field("Nume", self.Nume);
        field("MaxInput", self.MaxInput, SizedBy{1, Size::any()}, onlyFinite);
        field("MinInput", self.MinInput, SizedBy{1, inputs}, onlyFinite);
        field("MaxTeach", self.MaxTeach, onlyFinite);
        field("MinTeach", self.MinTeach, onlyFinite);
        field("Maxi", self.Maxi, SizedBy{1, inputs}, onlyFinite);
        field("Mini", self.Mini, SizedBy{1, inputs}, onlyFinite);
        field("Maxt", self.Maxt, onlyFinite);
        field("Mint", self.Mint, onlyFinite);
        field("LogB", self.LogB, SizedBy{inputs + 1, 1}, onlyFinite);
        field("Out", self.Out, SizedBy{Size::any(), 1, true});
        field("Errs", self.Errs, SizedBy{Size::rowsOf("Out"), 1, true});
        field("MAE", self.MAE);
        field("RMSE", self.RMSE);
    }
};

/// Fits a power law; the last column of `data` holds the targets. Its results are those of the data.
LogRegModel logres1(const arma::mat& data, Progress& progress = Progress::none());
LogRegModel logres1(const arma::mat& inputs, const arma::vec& targets, Progress& progress = Progress::none());
/// Applies `model`. An input more than half its range below the training range gives NaN.
LogRegModel logres1s(const arma::mat& data, LogRegModel model, Progress& progress = Progress::none());
/// The outputs that `logres1s` gives inputs without targets.
arma::vec powerLawOutputs(const LogRegModel& model, const arma::mat& inputs,
                          Progress& progress = Progress::none());

/// The law as it holds between the scaled variables, as a window shows it.
std::string powerLawFormula(const LogRegModel& model);

}  // namespace brevak::learners
