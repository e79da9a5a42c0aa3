#include "ecos/classifiers/ecmc_building.h"

#include "ecos/classifiers/distances.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"

namespace brevak::ecos {
namespace {

/// Covers the samples of one class with nodes, one node at a time.
class ClassBuilder {
public:
    /// `samples` are columns.
    ClassBuilder(const arma::mat& samples, const arma::vec& classes, double ownClass, double maxField)
        : samples_(samples), maxField_(maxField), obstacles_(samples.cols(arma::find(classes != ownClass))) {
        const arma::uvec own = arma::find(classes == ownClass);
        const arma::vec origin(samples.n_rows, arma::fill::zeros);
        arma::vec norms(own.n_elem);
        for (arma::uword i = 0; i < own.n_elem; ++i)
            norms[i] = manhattan(columnOf(samples, own[i]), columnOf(origin, 0));
        for (const arma::uword i : sortOrder(norms)) uncovered_.push_back(own[i]);
    }

    bool done() const { return uncovered_.empty(); }
    arma::uword uncovered() const { return uncovered_.size(); }

    /// Seeds a node with the first uncovered sample and offers it the others, then those covered before.
    void ecmc2_train11(EcmcNodeSet& set, Steps& steps) {
        centre_ = samples_.col(uncovered_.front());
        radius_ = 0;
        std::vector<arma::uword> members{uncovered_.front()};
        std::vector<arma::uword> left;
        for (const arma::uword sample : std::span(uncovered_).subspan(1)) {
            steps.pulse();
            (takeIn(sample) ? members : left).push_back(sample);
        }
        const std::vector<arma::uword> newlyCovered(members.begin() + 1, members.end());
        for (const arma::uword sample : covered_) {
            if (takeIn(sample)) members.push_back(sample);
        }
        uncovered_ = std::move(left);
        covered_.insert(covered_.end(), newlyCovered.begin(), newlyCovered.end());
        obstacles_.insert_cols(obstacles_.n_cols, centre_);

        set.w.insert_rows(set.rn, centre_.t());
        set.r.insert_rows(set.rn, arma::vec{radius_});
        set.bc.insert_rows(set.rn, arma::mean(samples_.cols(arma::uvec(members)), 1).t());
        ++set.rn;
    }

private:
    /// Whether the sample lies in the node, or the node could grow to it without reaching an obstacle.
    bool takeIn(arma::uword index) {
        const std::span<const double> sample = columnOf(samples_, index);
        const double distance = manhattan(columnOf(centre_, 0), sample);
        if (distance <= radius_) return true;
        const double radius = (distance + radius_) / 2;
        if (!(maxField_ > radius)) return false;

        candidate_.set_size(sample.size());
        for (std::size_t i = 0; i < sample.size(); ++i)
            candidate_[i] = sample[i] - (sample[i] - centre_[i]) * radius / distance;
        const auto blocks = [&](arma::uword obstacle) {
            return manhattan(columnOf(obstacles_, obstacle), columnOf(candidate_, 0)) <= radius;
        };
        if (blocks(lastBlocker_)) return false;
        for (arma::uword obstacle = 0; obstacle < obstacles_.n_cols; ++obstacle) {
            if (!blocks(obstacle)) continue;
            lastBlocker_ = obstacle;
            return false;
        }
        centre_ = candidate_;
        radius_ = radius;
        return true;
    }

    const arma::mat& samples_;
    double maxField_;
    arma::mat obstacles_;                 ///< the other classes' samples, then this class's finished centres
    arma::uword lastBlocker_ = 0;         ///< likely to block the next growth too
    std::vector<arma::uword> uncovered_;  ///< by ascending norm
    std::vector<arma::uword> covered_;    ///< without the seeds
    arma::vec centre_;
    arma::vec candidate_;
    double radius_ = 0;
};

}  // namespace

double manhattan(std::span<const double> a, std::span<const double> b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return sum;
}

void ecmc2_train1(EcmcNetwork& network, Steps& steps) {
    if (network.NumC < 2) throw Refusal("ECMC needs samples of at least two classes.");
    const arma::mat samples = network.Input.t();
    network.w.resize(network.NumC);
    for (const double own : arma::unique(network.Teach).eval()) {
        EcmcNodeSet& set = network.w.at(static_cast<std::size_t>(own) - 1);
        ClassBuilder builder(samples, network.Teach, own, network.MaxField);
        for (auto uncovered = static_cast<double>(builder.uncovered()); !builder.done();) {
            builder.ecmc2_train11(set, steps);
            set.order = arma::join_rows(set.order, arma::rowvec{static_cast<double>(++network.rn)});
            // Each node counts the samples that it covers.
            steps.advance(uncovered - static_cast<double>(builder.uncovered()));
            uncovered = static_cast<double>(builder.uncovered());
        }
    }
}

}  // namespace brevak::ecos
