#pragma once

#include "ecos/classifiers/validation.h"
#include "platform/plot/plot.h"

namespace brevak::ecos {

/// Per class, from class 1.
struct ResultSummary {
    arma::rowvec nodes;
    arma::rowvec
        percent;  ///< classified correctly; NaN without samples, but 100 when nothing at all is wrong

    /// Within a classifier, whose NumC bounds them.
    static void fields(auto& self, auto&& field) {
        field("nodes", self.nodes, SizedBy{1, Size::atMost("NumC"), true});
        field("percent", self.percent, SizedBy{1, Size::atMost("NumC"), true});
    }
};

/// A run of either classifier, as the window shows it.
struct ClassResult {
    struct Nodes {
        arma::mat centres;  ///< on the scale of `inputs`
        arma::vec radii;
        arma::rowvec order;
    };

    std::vector<Nodes> classes;
    arma::mat inputs;
    arma::vec desired;  ///< class numbers; a test's may lie outside the network's
    arma::vec predicted;

    ResultSummary summary() const;
};

ClassResult resultOf(const EcfNetwork& network);
ClassResult resultOf(const EcmcNetwork& network);
ClassResult resultOf(const EcmcResult& test, const EcmcNetwork& network);
ClassResult resultOf(const LooResult& validation, const arma::mat& data);

/// In the order of the view popup.
enum class ClassView { Outputs, Accuracy, NodeCounts, Data, Radii, Confusion };

struct NumberLabels {
    bool samples = false;
    bool centres = false;
};

Plot classView(const ClassResult& result, ClassView view, NumberLabels labels);

}  // namespace brevak::ecos
