#pragma once

#include "ecos/classifiers/distances.h"
#include "ecos/classifiers/ecf.h"

namespace brevak::ecos {

struct EcfDecision {
    enum Case { OneClass = 1, SeveralClasses = 2, NoField = 3 };
    arma::uword winner = 0;  ///< the class, from 0
    arma::uword node = 0;    ///< the node of that class that takes the sample
    Case kind = NoField;
};

/// The nodes of all classes in one table, for learning and deciding on fuzzified samples.
class EcfNodes {
public:
    explicit EcfNodes(const EcfNetwork& network);

    /// Shrinks the other classes' fields away from the sample. Unless it lies in or on a field of its own
    /// class, the nearest field that may grows to it, or else it becomes a node.
    void learn(std::span<const double> sample, arma::uword ownClass);
    /// Writes centres, radii, ceilings and counts back.
    void storeIn(EcfNetwork& network) const;

    /// Here a sample on a field's boundary is outside. Writes the class scores and the class into a row of
    /// `out`.
    EcfDecision decide(std::span<const double> sample, arma::mat& out, arma::uword row);

private:
    struct Class {
        std::vector<std::size_t> nodes;  ///< their places in the table
        std::vector<double> newCentres;  ///< of the nodes that the network does not have yet
        std::vector<double> newOrder;
    };
    struct Best {
        double value = arma::datum::inf;
        arma::uword node = 0;
    };

    void addNode(std::span<const double> centre, arma::uword ownClass, double radius, double ceiling);
    Best nearestInside(const Class& own, std::span<const double> distances) const;
    /// `replaced` names a node whose margin counts as MaxField.
    Best smallestMargin(const Class& own, std::span<const double> distances,
                        std::optional<arma::uword> replaced = {}) const;

    double maxField_;
    double minField_;
    PointTable centres_;
    std::vector<double> radii_;
    std::vector<double> ceilings_;
    std::vector<Class> classes_;
    std::vector<Best> best_;  ///< per class, for the sample being decided
};

}  // namespace brevak::ecos
