#pragma once

#include <stdexcept>

namespace brevak {

/// Ends a run that our own checks refuse, with a reason that the user can act on, where the cause is no
/// single argument: data that lead nowhere, or a training that gave nothing worth keeping. Refusals of typed
/// numbers and of unsuitable data are std::invalid_argument. Windows that show a fixed text for a failed run
/// add the reason of either to it.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace brevak
