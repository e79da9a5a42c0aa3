#include "ecos/efunn/network.h"

#include <algorithm>

#include "shell/data/samples.h"

namespace brevak::ecos {

bool EfunnNetwork::consistent() const {
    const auto perNode = [this](const arma::rowvec* values) { return values->n_elem == rn; };
    const auto perSample = [this](const arma::vec* values) { return values->n_elem == Nd; };
    const auto isNodeNumber = [this](double number) {
        return isint(number) && number >= 1 && number <= static_cast<double>(rn);
    };
    return rn > 0 && Nd > 0 && Ine > 0 && MF >= 2 && MofN > 0 && Epochs > 0 && TrainTime > 0 &&
           Version >= EfunnVersion::Basic && Version <= EfunnVersion::TakagiSugeno && w3.n_elem == MF &&
           Maxi.n_elem == Ine && Mini.n_elem == Ine &&
           arma::size(w1) == arma::size(rn, (Ine + (feedsBack() ? 1 : 0)) * MF) &&
           arma::size(w2) == arma::size(rn, MF) && arma::size(cw1) == arma::size(rn, Ine) &&
           arma::size(crn) == arma::size(rn, 3) && (prn.is_empty() || prn.n_cols == 2) && perNode(&taa1) &&
           perNode(&age) &&
           (Version != EfunnVersion::SelfTuning ||
            std::ranges::all_of(std::array{&lrate, &exAccomBy, &sthr, &maxRadius}, perNode)) &&
           std::ranges::all_of(ExtRn, isNodeNumber) && arma::size(Input) == arma::size(Nd, Ine) &&
           std::ranges::all_of(std::array{&OriTeach, &Out, &Oriy}, perSample) &&
           std::ranges::all_of(
               std::array{&Teach, &abserr, &rmse, &ndei, &Abse},
               [&](const arma::vec* values) { return values->is_empty() || perSample(values); });
}

}  // namespace brevak::ecos
