#pragma once

#include <span>

#include "ecos/classifiers/ecmc.h"

namespace brevak::ecos {

double manhattan(std::span<const double> a, std::span<const double> b);

/// Builds the nodes of every class over the network's Input and Teach. Their member lists are left empty.
/// Moves `waitbar` to the samples covered so far, of `total`.
void ecmc2_train1(EcmcNetwork& network, Steps& steps);

}  // namespace brevak::ecos
