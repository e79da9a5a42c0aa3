#pragma once

#include "shell/frame/workspace.h"

// The windows that maximise a typed expression. Each opens its window, or brings it forward.

namespace brevak::optimise {

/// By an evolution strategy.
Window& genes(Workspace& workspace);
/// By a genetic algorithm.
Window& genga(Workspace& workspace);

}  // namespace brevak::optimise
