#include "ecos/denfis/model.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/files/record.h"
#include "shell/data/samples.h"

namespace brevak::ecos {

void DenfisModel::check() const {
    // The dimensions that follow from the counts are those that `fields` declares, P's and Fun's items
    // included; a file's are judged from them before its content is read.
    stored::checkSizes(*this);
    requireFit(rn > 0 && Nd > 0 && Ine > 0, "the fields rn, Nd and Ine should each be 1 or more");
    // Every run takes samples of the inputs and the target.
    if (Nx != Ine + 1) {
        throw Misfit(
            fmt::format("the field Nx is {}, and should be one more than Ine, which is {}", Nx, Ine));
    }
    const auto isInputNumber = [this](double number) {
        return isint(number) && number >= 1 && number <= static_cast<double>(Ine);
    };
    requireFit(std::ranges::all_of(BinaryV, isInputNumber),
               "the field BinaryV holds a number that is no input's");
    // The ranges that the inputs and the target are scaled to, which every run divides by.
    requireFit(arma::all(MaxInput > MinInput), "the field MaxInput should be above MinInput in each input");
    requireFit(MaxTeach > MinTeach, "the field MaxTeach should be above MinTeach");
    requireFit(MofN >= 1, "the field MofN should be 1 or more");
    requireFit(ReEpochs1 <= 1000, "the field ReEpochs1 should be at most 1000");
}

bool DenfisModel::finite() const {
    return stored::holdsFinite(*this);
}

}  // namespace brevak::ecos
