#include "ecos/denfis/inference.h"

#include <array>

#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "platform/numeric/vector_widths.h"

// The shapes of a model are checked when it is loaded, so the loops here index without checks.

namespace brevak::ecos {
namespace {

double denfis1_faia(const DenfisModel& model, const arma::rowvec& point, arma::uword rule) {
    double strength = 1;
    for (arma::uword k = 0; k < point.n_elem; ++k) {
        const double offset = point[k] - model.Rm.at(rule, k);
        const double width = model.Sigma.at(rule, k);
        strength = strength * model.Ra.at(rule, k) * std::exp(-(offset * offset) / (2 * width * width));
    }
    return strength;
}

}  // namespace

namespace {

/// Each row's sum of squared offsets from `point`, in the order of the inputs. Rows go in blocks, input by
/// input, so that memory is read in its order.
FOR_VECTOR_WIDTHS("avx2", "default")
void squaredDistances(const double* centres, std::size_t rows, const double* point, std::size_t inputs,
                      double* sums) {
    constexpr std::size_t width = 16;
    std::size_t first = 0;
    for (; first + width <= rows; first += width) {
        std::array<double, width> block{};
        for (std::size_t k = 0; k < inputs; ++k) {
            const double value = point[k];
            const double* column = centres + k * rows + first;
#pragma GCC unroll 16
            for (std::size_t i = 0; i < width; ++i) {
                const double offset = value - column[i];
                block[i] += offset * offset;
            }
        }
        std::ranges::copy(block, sums + first);
    }
    for (; first < rows; ++first) {
        double sum = 0;
        for (std::size_t k = 0; k < inputs; ++k) {
            const double offset = point[k] - centres[k * rows + first];
            sum += offset * offset;
        }
        sums[first] = sum;
    }
}

}  // namespace

void denfisDistances(const arma::mat& centres, const arma::rowvec& point, arma::vec& distances) {
    if (centres.n_cols != point.n_elem) throw Refusal("The data do not have the model's inputs.");
    const double divisor = std::sqrt(static_cast<double>(point.n_elem));
    distances.set_size(centres.n_rows);
    squaredDistances(centres.memptr(), centres.n_rows, point.memptr(), point.n_elem, distances.memptr());
    for (double& distance : distances) distance = std::sqrt(distance) / divisor;
}

double functionValue(const arma::vec& function, const arma::rowvec& point) {
    double value = function(0);
    for (arma::uword k = 0; k < point.n_elem; ++k) value += point[k] * function(k + 1);
    return value;
}

void Inference::chooseNearest(const DenfisModel& model) {
    const auto count = static_cast<std::size_t>(std::clamp(model.MofN, 1.0, static_cast<double>(model.rn)));
    denfisDistances(model.Rm, point_, distances_);
    votes_.clear();
    for (arma::uword rule = 0; rule < distances_.n_elem; ++rule) {
        std::size_t place = votes_.size();
        while (place > 0 && sortsBefore(distances_[rule], distances_[votes_[place - 1].rule])) --place;
        if (place == count) continue;
        if (votes_.size() < count) votes_.push_back({rule});
        for (std::size_t later = votes_.size() - 1; later > place; --later)
            votes_[later].rule = votes_[later - 1].rule;
        votes_[place].rule = rule;
    }
}

double Inference::output(const DenfisModel& model, const arma::mat& inputs, arma::uword row) {
    point_ = inputs.row(row);
    chooseNearest(model);
    totalStrength_ = 0;
    for (Vote& vote : votes_) {
        vote.strength = denfis1_faia(model, point_, vote.rule);
        vote.value = functionValue(model.Fun[vote.rule], point_);
        totalStrength_ += vote.strength;
    }
    if (totalStrength_ == 0) return output_ = votes_.front().value;
    output_ = 0;
    for (const Vote& vote : votes_) output_ += vote.value * vote.strength / totalStrength_;
    return output_;
}

void Inference::denfis1_learn(DenfisModel& model, double target) const {
    if (totalStrength_ == 0) return;
    for (const Vote& vote : votes_) {
        const double slope = (output_ - target) * vote.strength / totalStrength_ * (vote.value - output_);
        for (arma::uword k = 0; k < point_.n_elem; ++k) {
            double& centre = model.Rm.at(vote.rule, k);
            double& width = model.Sigma.at(vote.rule, k);
            double& amplitude = model.Ra.at(vote.rule, k);
            const double offset = point_[k] - centre;
            centre -= model.Hm * slope * offset / (width * width);
            width -= model.Hsig * slope * offset * offset / (width * width * width);
            amplitude =
                std::max(std::min(amplitude - model.Ha * slope / amplitude, model.MaxRa), model.MinRa);
        }
    }
}

}  // namespace brevak::ecos
