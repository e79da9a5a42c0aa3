#pragma once

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

namespace brevak {

/// The most memory that `work` takes, in megabytes above what the process held just before it. The work runs
/// in a process of this program started afresh for it, which runs only the benchmark `name`, whose `state`
/// this is: in a process
/// that has run other work, memory freed by that work and kept by the allocator would take much of the peak
/// without raising the high-water mark. The time of one iteration therefore includes the start of that
/// process, about a quarter of a second.
///
///     for (auto _ : state) peak = peakMegabytesAlone(name, state, [&] { run(); });
double peakMegabytesAlone(const std::string& name, benchmark::State& state,
                          const std::function<void()>& work);

}  // namespace brevak
