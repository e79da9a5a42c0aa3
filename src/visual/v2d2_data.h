#pragma once

#include <optional>
#include <vector>

#include "shell/data/dataset_list.h"

namespace brevak::visual {

/// A dataset made ready for the two-dimensional plots. It has at least two samples and two variables.
struct V2d2Data {
    std::string FileName;
    arma::mat Data0;          ///< the values; a single column is followed by the sample numbers
    arma::mat Data1;          ///< the same, each column scaled from 0 to 1
    arma::rowvec Mini, Maxi;  ///< of each column, skipping NaN

    arma::uword Nd() const { return Data0.n_rows; }
    arma::uword Nx() const { return Data0.n_cols; }
};

/// Nothing for a dataset that is empty or a single sample.
std::optional<V2d2Data> v2d2_selectdata(const Dataset& dataset);

/// `Data0` scaled between `Mini` and `Maxi`. A constant column becomes 0.5; NaN stays NaN.
arma::mat v2d2_normdata(const V2d2Data& data);

/// The numbers from `first` to `last`, as coordinates.
arma::vec numbersFromTo(arma::uword first, arma::uword last);

/// Where an axis of variables 1 to `count` has its ticks.
std::vector<double> variableTicks(arma::uword count);

}  // namespace brevak::visual
