#include "ecos/efunn/network.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/files/record.h"
#include "shell/data/samples.h"

namespace brevak::ecos {

bool EfunnNetwork::finite() const {
    return stored::holdsFinite(*this);
}

void EfunnNetwork::check() const {
    // The dimensions that follow from the counts are those that `fields` declares; a file's are judged from
    // them before its content is read.
    stored::checkSizes(*this);
    requireFit(rn > 0 && Nd > 0 && Ine > 0, "the fields rn, Nd and Ine should each be 1 or more");
    requireFit(TrainTime > 0, "the field TrainTime is 0, as only in a network that was never trained");
    requireFit(MF >= 2 && MofN > 0 && Epochs > 0,
               "the fields MF, MofN and Epochs should be 2 or more, 1 or more and 1 or more");
    requireFit(Version >= EfunnVersion::Basic && Version <= EfunnVersion::TakagiSugeno,
               "the field Version should be 1, 2 or 3");
    const arma::uword variables = Ine + (feedsBack() ? 1 : 0);
    if (w1.n_cols != variables * MF) {
        // Each count that gives the columns is named, so that whichever is wrong is.
        throw Misfit(fmt::format(
            "the field w1 has {} columns, where the Ine = {} inputs{} of MF = {} give {}", w1.n_cols, Ine,
            feedsBack() ? " and the output that Recurrent = 1 feeds back" : "", MF, variables * MF));
    }
    const auto perNode = [this](const arma::rowvec* values) { return values->n_elem == rn; };
    requireFit(
        Version != EfunnVersion::SelfTuning ||
            std::ranges::all_of(std::array{&lrate, &exAccomBy, &sthr, &maxRadius}, perNode),
        "the fields lrate, exAccomBy, sthr and maxRadius of a self-tuning network should have a value for "
        "each of its rn nodes");
    const auto isNodeNumber = [this](double number) {
        return isint(number) && number >= 1 && number <= static_cast<double>(rn);
    };
    requireFit(std::ranges::all_of(ExtRn, isNodeNumber), "the field ExtRn holds a number that is no node's");
}

}  // namespace brevak::ecos
