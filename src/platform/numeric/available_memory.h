#pragma once

namespace brevak {

/// The bytes that the system could give this process now without swapping, or infinity where it does not
/// say.
double availableMemory();

/// Throws std::bad_alloc at once when a computation estimated to hold `bytes` at its peak cannot fit, rather
/// than after minutes of work and swapping.
void requireMemory(double bytes);

}  // namespace brevak
