#include "platform/files/wanted.h"

namespace brevak {

const Wanted Wanted::Anything{};
const Wanted Wanted::NumericMatrix{.kind = Kind::Data};
const Wanted Wanted::SingleRecord{
    .kind = Kind::Records, .shape = Shape::Single, .orEmpty = true, .otherFields = true};

}  // namespace brevak
