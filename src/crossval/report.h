#pragma once

#include <span>
#include <string>
#include <vector>

#include "crossval/session.h"

namespace brevak::crossval {

/// The lines of the report on one or more sessions that have outputs: the settings of the first, a line for
/// each, and a summary of those that share the first one's task. Throws for a class label below 1.
std::vector<std::string> report(std::span<const CvSession> sessions);

}  // namespace brevak::crossval
