#pragma once

#include "ecos/classifiers/ecf.h"

// Two ECF networks as one classifier. A class scores w times its score in the first network plus 1 - w times
// that in the second; a class beyond the last weight scores the sum of the two. The first largest score wins.

namespace brevak::ecos {

/// What the two networks make of the same samples: a row per sample, a column per class.
struct ScorePair {
    arma::mat out1;
    arma::mat out2;
};

/// Recalls each network on its own inputs. Throws when the networks differ in their classes, the inputs in
/// their number of rows, or when inputs do not fit their network.
ScorePair recallBoth(const EcfNetwork& network1, const arma::mat& inputs1, const EcfNetwork& network2,
                     const arma::mat& inputs2, Progress& progress = Progress::none());

/// The class number of each sample. Throws without weights, or for more weights than classes.
arma::vec integratedClasses(const ScorePair& scores, const arma::vec& weights);

/// Each further class multiplies the candidates by ten.
constexpr arma::uword mostWeights = 9;

struct BestWeights {
    arma::vec bw;         ///< class 1 first; zeros when no candidate classifies any sample correctly
    double accuracy = 0;  ///< a fraction
};

/// The most accurate weights, one for each class that the `desired` class numbers span. Every weight runs
/// through 0.1, 0.2, ... 0.9, 0, the last class's fastest, and the earliest of equal candidates wins. Throws
/// when that takes more weights than there are classes, or than `mostWeights`.
BestWeights searchWeights(const ScorePair& scores, const arma::vec& desired,
                          Progress& progress = Progress::none());

}  // namespace brevak::ecos
