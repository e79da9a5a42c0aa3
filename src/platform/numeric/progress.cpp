#include "platform/numeric/progress.h"

namespace brevak {

Progress& Progress::none() {
    static Progress stateless;
    return stateless;
}

}  // namespace brevak
