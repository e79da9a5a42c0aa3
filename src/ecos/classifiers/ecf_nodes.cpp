#include "ecos/classifiers/ecf_nodes.h"

#include "platform/numeric/refusal.h"

namespace brevak::ecos {

EcfNodes::EcfNodes(const EcfNetwork& network)
    : maxField_(network.MaxField),
      minField_(network.MinField),
      centres_(network.NumEles, network.SqrtNumEles),
      classes_(network.w.size()),
      best_(network.w.size()) {
    for (arma::uword own = 0; own < classes_.size(); ++own) {
        const EcfNodeSet& set = network.w[own];
        const arma::mat centres = set.w->t();
        const arma::vec& radii = *set.r;
        const arma::vec& ceilings = *set.maxr;
        for (arma::uword node = 0; node < set.rn; ++node)
            addNode(columnOf(centres, node), own, radii(node), ceilings(node));
    }
}

void EcfNodes::addNode(std::span<const double> centre, arma::uword ownClass, double radius, double ceiling) {
    classes_.at(ownClass).nodes.push_back(radii_.size());
    centres_.add(centre);
    radii_.push_back(radius);
    ceilings_.push_back(ceiling);
}

void EcfNodes::learn(std::span<const double> sample, arma::uword ownClass) {
    constexpr double clearance = 0.001;
    const std::span<const double> distances = centres_.distancesTo(sample);
    Class& own = classes_.at(ownClass);

    double nearestOther = 1;
    for (const Class& other : classes_) {
        if (&other == &own) continue;
        for (const std::size_t node : other.nodes) {
            radii_[node] = std::min(radii_[node], distances[node] - clearance);
            ceilings_[node] = std::min(ceilings_[node], distances[node] - clearance);
            nearestOther = std::min(nearestOther, distances[node]);
        }
    }

    std::optional<std::size_t> growing;
    for (const std::size_t node : own.nodes) {
        if (distances[node] <= radii_[node]) return;
        if (distances[node] <= ceilings_[node] && (!growing || distances[node] < distances[*growing]))
            growing = node;
    }
    if (growing) {
        radii_[*growing] = distances[*growing];
        return;
    }
    addNode(sample, ownClass, minField_, std::min(nearestOther, maxField_));
    own.newCentres.insert(own.newCentres.end(), sample.begin(), sample.end());
    own.newOrder.push_back(static_cast<double>(radii_.size()));
}

void EcfNodes::storeIn(EcfNetwork& network) const {
    network.rn = radii_.size();
    for (arma::uword own = 0; own < classes_.size(); ++own) {
        const Class& learned = classes_[own];
        EcfNodeSet& set = network.w[own];
        if (!learned.newOrder.empty()) {
            const arma::mat& centres = *set.w;
            const arma::rowvec& order = *set.order;
            set.w = arma::join_cols(
                centres, arma::mat(learned.newCentres.data(), network.NumEles, learned.newOrder.size()).t());
            set.order = arma::join_rows(order, arma::rowvec(learned.newOrder));
        }
        set.rn = learned.nodes.size();
        arma::vec radii(set.rn);
        arma::vec ceilings(set.rn);
        for (arma::uword node = 0; node < set.rn; ++node) {
            radii[node] = radii_[learned.nodes[node]];
            ceilings[node] = ceilings_[learned.nodes[node]];
        }
        set.r = radii;
        set.maxr = ceilings;
    }
}

EcfNodes::Best EcfNodes::nearestInside(const Class& own, std::span<const double> distances) const {
    Best best;
    for (arma::uword node = 0; node < own.nodes.size(); ++node) {
        const double distance = distances[own.nodes[node]];
        if (distance < radii_[own.nodes[node]] && distance < best.value) best = {distance, node};
    }
    return best;
}

EcfNodes::Best EcfNodes::smallestMargin(const Class& own, std::span<const double> distances,
                                        std::optional<arma::uword> replaced) const {
    Best best;
    for (arma::uword node = 0; node < own.nodes.size(); ++node) {
        const double margin =
            node == replaced ? maxField_ : distances[own.nodes[node]] - radii_[own.nodes[node]];
        if (margin < best.value) best = {margin, node};
    }
    return best;
}

EcfDecision EcfNodes::decide(std::span<const double> sample, arma::mat& out, arma::uword row) {
    const std::span<const double> distances = centres_.distancesTo(sample);
    std::ranges::transform(classes_, best_.begin(),
                           [&](const Class& own) { return nearestInside(own, distances); });
    const auto containing =
        std::ranges::count_if(best_, [](const Best& best) { return std::isfinite(best.value); });
    EcfDecision decision{.kind = containing == 0   ? EcfDecision::NoField
                                 : containing == 1 ? EcfDecision::OneClass
                                                   : EcfDecision::SeveralClasses};

    // Each class with nodes gets a value; the smaller, the better it fits.
    double sum = 0;
    std::optional<arma::uword> winner;
    for (arma::uword own = 0; own < classes_.size(); ++own) {
        if (classes_[own].nodes.empty()) continue;
        Best& best = best_[own];
        if (decision.kind == EcfDecision::NoField) best = smallestMargin(classes_[own], distances);
        if (decision.kind == EcfDecision::SeveralClasses && !std::isfinite(best.value))
            best.value = 2 * maxField_;
        sum += best.value;
        if (!winner || best.value < best_[*winner].value) winner = own;
    }
    if (!winner) throw Refusal("The network has no rule nodes.");
    decision.winner = *winner;
    decision.node = best_[*winner].node;
    if (decision.kind == EcfDecision::NoField)
        decision.node = smallestMargin(classes_[*winner], distances, decision.node).node;

    const bool outright = decision.kind == EcfDecision::OneClass || sum == 0;
    for (arma::uword own = 0; own < classes_.size(); ++own) {
        const double share = classes_[own].nodes.empty() ? 1 : best_[own].value / sum;
        out(row, own) = outright ? static_cast<double>(own == *winner) : 1 - share;
    }
    out(row, classes_.size()) = static_cast<double>(*winner + 1);
    return decision;
}

}  // namespace brevak::ecos
