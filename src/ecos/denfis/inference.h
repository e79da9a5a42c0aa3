#pragma once

#include "ecos/denfis/model.h"

namespace brevak::ecos {

/// The distances from `point` to the rows of `centres`: Euclidean, over the root of the number of inputs.
void denfisDistances(const arma::mat& centres, const arma::rowvec& point, arma::vec& distances);

/// The value of a rule's function.
double functionValue(const arma::vec& function, const arma::rowvec& point);

/// Answers one sample after another from the nearest rules, without allocating.
class Inference {
public:
    /// The output for a row of scaled inputs: the rules' functions, weighted by their firing strengths. When
    /// none fires, the nearest rule's function.
    double output(const DenfisModel& model, const arma::mat& inputs, arma::uword row);

    /// One gradient step on the premises of the rules that gave the last output, unless none fired.
    void denfis1_learn(DenfisModel& model, double target) const;

private:
    struct Vote {
        arma::uword rule;
        double strength = 0;
        double value = 0;
    };

    void chooseNearest(const DenfisModel& model);

    arma::rowvec point_;
    arma::vec distances_;
    std::vector<Vote> votes_;
    double totalStrength_ = 0;
    double output_ = 0;
};

}  // namespace brevak::ecos
