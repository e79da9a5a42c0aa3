#pragma once

#include <armadillo>
#include <vector>

namespace brevak {

/// The samples that share a label.
struct LabelGroup {
    double label;
    arma::uvec rows;  ///< from 0, ascending
};

/// One group per distinct label, in ascending order. The samples labelled NaN form one group, the last.
std::vector<LabelGroup> groupByLabel(const arma::vec& labels);

/// Whether every label is a finite whole number.
bool areClassLabels(const arma::vec& labels);

}  // namespace brevak
