#pragma once

#include <string_view>

#include "platform/text/row_program.h"

namespace brevak {

/// A function that an expression may call, in the forms that it has.
struct RowFunction {
    std::string_view name;
    RowProgram::Map map = nullptr;          ///< of one argument, entry by entry
    RowProgram::Reduce reduce = nullptr;    ///< of one argument, to a single number
    RowProgram::Combine combine = nullptr;  ///< of two arguments, entry by entry
};

/// One of abs, sqrt, exp, log, log2, log10, sin, cos, tan, asin, acos, atan, sinh, cosh, tanh, floor, ceil,
/// round, fix, sign, mod, rem, sum, prod, mean, min and max; or null.
const RowFunction* findRowFunction(std::string_view name);

}  // namespace brevak
