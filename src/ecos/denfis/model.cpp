#include "ecos/denfis/model.h"

#include <algorithm>

#include "platform/files/record.h"
#include "shell/data/samples.h"

namespace brevak::ecos {

void DenfisModel::check() const {
    // The dimensions that follow from the counts are those that `fields` declares, P's and Fun's items
    // included; a file's are judged from them before its content is read.
    stored::checkSizes(*this);
    requireFit(rn > 0 && Nd > 0 && Ine > 0, "the fields rn, Nd and Ine should each be 1 or more");
    const auto isInputNumber = [this](double number) {
        return isint(number) && number >= 1 && number <= static_cast<double>(Ine);
    };
    requireFit(std::ranges::all_of(BinaryV, isInputNumber),
               "the field BinaryV holds a number that is no input's");
    requireFit(MofN >= 1, "the field MofN should be 1 or more");
    requireFit(ReEpochs1 <= 1000, "the field ReEpochs1 should be at most 1000");
}

bool DenfisModel::finite() const {
    if (!Rm.is_finite() || !Sigma.is_finite() || !Oriy.is_finite()) return false;
    for (std::size_t rule = 0; rule < Fun.size(); ++rule) {
        if (!Fun[rule].is_finite()) return false;
    }
    return true;
}

}  // namespace brevak::ecos
