#include "ecos/denfis/model.h"

#include <algorithm>

#include "platform/files/record.h"
#include "shell/data/samples.h"

namespace brevak::ecos {

bool DenfisModel::consistent() const {
    // The dimensions that follow from the counts are those that `fields` declares; a file's are judged from
    // them before its content is read.
    if (!stored::fitsSizes(*this)) return false;
    const auto isInputNumber = [this](double number) {
        return isint(number) && number >= 1 && number <= static_cast<double>(Ine);
    };
    return rn > 0 && Ine > 0 && std::ranges::all_of(BinaryV, isInputNumber) && P.size() == rn &&
           Fun.size() == rn &&
           std::ranges::all_of(
               P, [this](const arma::mat& p) { return arma::size(p) == arma::size(Ine + 1, Ine + 1); }) &&
           std::ranges::all_of(Fun,
                               [this](const arma::vec& function) { return function.n_elem == Ine + 1; }) &&
           MofN >= 1 && ReEpochs1 <= 1000 && (Teach.is_empty() || (Teach.is_vec() && Teach.n_elem == Nd));
}

bool DenfisModel::finite() const {
    return Rm.is_finite() && Sigma.is_finite() && Oriy.is_finite() &&
           std::ranges::all_of(Fun, [](const arma::vec& function) { return function.is_finite(); });
}

}  // namespace brevak::ecos
