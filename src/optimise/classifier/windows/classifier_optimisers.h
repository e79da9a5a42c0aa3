#pragma once

#include "shell/frame/workspace.h"

// The windows that tune an ECF classifier. Each opens its window, or brings it forward.

namespace brevak::optimise {

/// By an evolution strategy.
Window& es(Workspace& workspace);
/// By a genetic algorithm.
Window& ga(Workspace& workspace);

}  // namespace brevak::optimise
