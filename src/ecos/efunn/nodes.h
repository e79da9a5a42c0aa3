#pragma once

#include "ecos/efunn/network.h"
#include "platform/numeric/point_blocks.h"

// What training and recall share: scaling, memberships, the nodes' answer to a sample, and running errors.

namespace brevak::ecos {

/// Holds a value to [0, 1]; NaN stays.
inline double satlin(double value) {
    return value <= 0 ? 0 : value >= 1 ? 1 : value;
}

arma::mat scaledInputs(const EfunnNetwork& network, const arma::mat& inputs);
double scaledTarget(const EfunnNetwork& network, double target);
double inTargetUnits(const EfunnNetwork& network, double output);

/// The crisp value of `network.MF` degrees in a row of `degrees`, from column `first`.
double defuzzified(const EfunnNetwork& network, const arma::mat& degrees, arma::uword row,
                   arma::uword first = 0);

/// The nodes of a network as training and recall walk them, with room for more. The memberships of the
/// centres lie in blocks, to be measured against a sample in one pass. Each node's output memberships and
/// crisp centre lie together in a column.
class EfunnNodes {
public:
    explicit EfunnNodes(const EfunnNetwork& network);

    arma::uword count() const { return centres_.count(); }
    arma::uword dimension() const { return centres_.dimension(); }

    double centre(arma::uword node, arma::uword k) const { return centres_.at(node, k); }
    double& centre(arma::uword node, arma::uword k) { return centres_.at(node, k); }
    /// A column per node; columns from count() on are room for more.
    const arma::mat& outputs() const { return w2_; }
    arma::mat& outputs() { return w2_; }
    const arma::mat& crispCentres() const { return cw1_; }
    arma::mat& crispCentres() { return cw1_; }

    void add(const arma::rowvec& centre, const arma::rowvec& output, const arma::rowvec& crisp);
    /// Keeps only the nodes `kept`, in that order.
    void keep(const arma::uvec& kept);
    /// Writes w1, w2 and cw1 back, a row per node.
    void storeIn(EfunnNetwork& network) const;

    /// The fuzzy distance of `memberships` to each node; with `clamped`, held to [0, 1].
    void distances(const arma::rowvec& memberships, bool clamped, arma::vec& result) const;

private:
    PointBlocks centres_;  ///< w1
    arma::mat w2_, cw1_;
};

/// One sample as the nodes see it. Its buffers serve sample after sample.
struct Match {
    arma::rowvec point;  ///< the scaled inputs, then any output fed back
    arma::rowvec EX;     ///< their memberships
    arma::vec D;         ///< the fuzzy distance to each node
    arma::vec A1;        ///< each node's activation, 1 - D

    /// `previousOutput`, in target units, counts only for a network that feeds back.
    void fuzzify(const EfunnNetwork& network, const arma::mat& inputs, arma::uword row,
                 double previousOutput);
    void measure(const EfunnNodes& nodes, bool clamped);

    /// Scaled outputs: the winner's own times its activation; or that of a linear function fitted to the
    /// Ine + 4 nearest nodes, or to all if there are fewer.
    double winnerOutput(const EfunnNetwork& network, const EfunnNodes& nodes) const;
    double localFunctionOutput(const EfunnNetwork& network, const EfunnNodes& nodes) const;
};

struct RunningErrors {
    arma::vec rmse;
    arma::vec ndei;  ///< stays as it was while the targets so far are all but constant
};

/// The error measures over the first 1, 2, ... samples. The first entries repeat the second.
RunningErrors runningErrors(const arma::vec& errors, const arma::vec& targets, bool ndeiStartsAsRmse);

/// Prints a console report: the version, `heading`, then `lines`.
void printReport(const EfunnNetwork& network, std::string_view heading,
                 const std::vector<std::string>& lines);

}  // namespace brevak::ecos
