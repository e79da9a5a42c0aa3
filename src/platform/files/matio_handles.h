#pragma once

#include <matio.h>
#include <memory>

namespace brevak {

struct MatioRelease {
    void operator()(mat_t* file) const { Mat_Close(file); }
    void operator()(matvar_t* array) const { Mat_VarFree(array); }
};

using MatioFile = std::unique_ptr<mat_t, MatioRelease>;
using MatioArray = std::unique_ptr<matvar_t, MatioRelease>;

}  // namespace brevak
