#include "ecos/denfis/model.h"

#include <algorithm>

#include "shell/data/samples.h"

namespace brevak::ecos {

bool DenfisModel::consistent() const {
    const auto perRuleAndInput = [this](const arma::mat* values) {
        return arma::size(*values) == arma::size(rn, Ine);
    };
    const auto perInput = [this](const arma::rowvec* values) { return values->n_elem == Ine; };
    const auto isInputNumber = [this](double number) {
        return isint(number) && number >= 1 && number <= static_cast<double>(Ine);
    };
    return rn > 0 && Ine > 0 &&
           std::ranges::all_of(std::array{&Rm0, &Rm, &Ra, &Sigma, &OriRm}, perRuleAndInput) &&
           std::ranges::all_of(std::array{&MaxInput, &MinInput, &Maxi, &Mini}, perInput) &&
           std::ranges::all_of(BinaryV, isInputNumber) && P.size() == rn && Fun.size() == rn &&
           std::ranges::all_of(
               P, [this](const arma::mat& p) { return arma::size(p) == arma::size(Ine + 1, Ine + 1); }) &&
           std::ranges::all_of(Fun,
                               [this](const arma::vec& function) { return function.n_elem == Ine + 1; }) &&
           arma::size(Input) == arma::size(Nd, Ine) && arma::size(OriInput) == arma::size(Nd, Ine) &&
           OriTeach.n_elem == Nd && Abse.n_elem == Nd && Oriy.n_elem == Nd && MofN >= 1 &&
           ReEpochs1 <= 1000 && Forget.n_elem == rn &&
           std::ranges::all_of(std::array{&OriSigma0, &OriSigma, &OriRm0}, perRuleAndInput) &&
           (y.is_empty() || y.n_elem == Nd) && (Teach.is_empty() || (Teach.is_vec() && Teach.n_elem == Nd));
}

bool DenfisModel::finite() const {
    return Rm.is_finite() && Sigma.is_finite() && Oriy.is_finite() &&
           std::ranges::all_of(Fun, [](const arma::vec& function) { return function.is_finite(); });
}

}  // namespace brevak::ecos
