#include "ecos/efunn/network.h"

#include <algorithm>

#include "platform/files/record.h"
#include "shell/data/samples.h"

namespace brevak::ecos {

bool EfunnNetwork::consistent() const {
    // The dimensions that follow from the counts are those that `fields` declares; a file's are judged from
    // them before its content is read.
    if (!stored::fitsSizes(*this)) return false;
    const auto perNode = [this](const arma::rowvec* values) { return values->n_elem == rn; };
    const auto isNodeNumber = [this](double number) {
        return isint(number) && number >= 1 && number <= static_cast<double>(rn);
    };
    return rn > 0 && Nd > 0 && Ine > 0 && MF >= 2 && MofN > 0 && Epochs > 0 && TrainTime > 0 &&
           Version >= EfunnVersion::Basic && Version <= EfunnVersion::TakagiSugeno &&
           w1.n_cols == (Ine + (feedsBack() ? 1 : 0)) * MF &&
           (Version != EfunnVersion::SelfTuning ||
            std::ranges::all_of(std::array{&lrate, &exAccomBy, &sthr, &maxRadius}, perNode)) &&
           std::ranges::all_of(ExtRn, isNodeNumber);
}

}  // namespace brevak::ecos
