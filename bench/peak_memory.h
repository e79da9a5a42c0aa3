#pragma once

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

namespace brevak {

/// The high-water mark of this process, reset when this begins, so that no earlier peak can stand in for one
/// of the work that follows. Memory that earlier work freed and the allocator kept can still hide part of a
/// peak: where that matters, measure with peakMegabytesAlone.
class PeakMemory {
public:
    PeakMemory();
    /// The most that the process has held since this began, less what it held then.
    double megabytesAboveIdle() const;

private:
    double idleKilobytes_;
};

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
