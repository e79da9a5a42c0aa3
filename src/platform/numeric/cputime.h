#pragma once

#include <ctime>

namespace brevak {

/// The processor seconds that the program has used.
inline double cputime() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace brevak
