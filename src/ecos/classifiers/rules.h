#pragma once

#include "ecos/classifiers/ecf.h"
#include "ecos/classifiers/ecmc.h"

// The nodes as rules, class by class. Empty entries set classes (ECF) or rules (ECMC) apart.

namespace brevak::ecos {

/// A node needs a membership above this to be listed.
constexpr double ruleThreshold = 0.5;

std::vector<std::string> ecf4_extractRules(const EcfNetwork& network);
std::vector<std::string> ecmc2_extractRules(const EcmcNetwork& network);

/// A class's centres on the scale of the inputs, a row per node.
arma::mat convertcentres(const EcfNetwork& network, const EcfNodeSet& set);

}  // namespace brevak::ecos
