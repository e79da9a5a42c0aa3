#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevak {

/// The cores that this process may use and that nothing else runs on now, at least 1 and no more than its
/// control group's quota of processor time allows. A core of its affinity counts as free when it was idle, or
/// ran this process's threads without keeping them waiting, for three quarters of the time since the last
/// reading; the kernel keeps each core's idle time (/proc/stat), each thread's time running and waiting to
/// run (/proc/self/task/*/schedstat) and the processor time of all of them, those that have ended included.
/// A reading more than half a second old no longer tells what runs now.
/// Then, when the kernel's count of running threads shows nothing but the calling thread running anywhere,
/// every core of the affinity is free; otherwise the cores are watched for 15 ms if the call is
/// `worthWaiting` that long, or else the count is 1. It is 1 too when a file of the system's cannot be read.
/// A count stands for the next 20 ms. Counts on two threads at once take turns, the later waiting for the
/// earlier's watch.
int freeCores(bool worthWaiting = true);

/// A count that `freeCores` gives at once, or the moment from which it counts by a watch begun now.
struct FreeCoresNow {
    int count = 1;  ///< where the count needs no watch
    /// Where the cores must be watched first: the moment, on the steady clock, from which a `freeCores`
    /// counts by the watch that this began, without waiting.
    std::optional<std::chrono::steady_clock::time_point> countedFrom;
};

/// As `freeCores`, but never waits: where the cores must be watched first, the watch begins and this says
/// when it tells, so that work can begin on the calling thread meanwhile and others join it then.
FreeCoresNow freeCoresNow();

/// The seconds that the calling thread has run, and waited to run while other work had its core, since it
/// began; zeros where the kernel does not say.
struct OwnTimes {
    double running = 0;
    double waiting = 0;
};
OwnTimes ownTimes();

/// Whether the calling thread, since `since`, waited for its core for more than a third of the time that it
/// ran, as the count of the free cores judges a thread; false where the kernel does not say.
bool keptWaiting(const OwnTimes& since);

/// Called by a thread of this process as the last of its work: the next count of the free cores then knows
/// whether it had its core to itself, as it can no longer read it. The time of a thread that ends without
/// it counts as had to itself.
void noteEndingThread();

/// The pieces of the count, apart from the system that they read.
namespace cores {

/// The idle time of each processor, in ticks of the kernel's clock, by its number; -1 for one not listed.
using IdleTimes = std::vector<std::int64_t>;

/// The idle time of each processor that /proc/stat lists, waiting for input or output included. Empty where
/// the text lists none; a line cut short is left out.
IdleTimes idleTimes(std::string_view procStat);

/// The times of one of this process's threads, in seconds since it began.
struct ThreadTimes {
    int id = 0;
    double running = 0;
    double waiting = 0;  ///< ready to run, while other work had its core
};

/// A thread's times from the text of its schedstat, "running waiting slices" in nanoseconds; nothing where
/// the text does not begin with the two.
std::optional<ThreadTimes> threadTimes(int id, std::string_view schedstat);

/// What the count reads at one moment.
struct Reading {
    IdleTimes idle;
    double at = 0;  ///< seconds, on a steady clock
    /// This process's, by id, those that noted their end since the reading before included; empty where they
    /// cannot be read.
    std::vector<ThreadTimes> threads;
    double processTime = -1;  ///< seconds that all its threads ran, ended ones included; -1 where unknown
};

/// What the kernel says now, as the count reads it.
Reading readingNow();

/// What bounds the count besides the readings.
struct Bounds {
    std::vector<int> allowed;                                ///< the processors of this process's affinity
    double quota = std::numeric_limits<double>::infinity();  ///< cores' worth of processor time allowed
    double tick = 0.01;                                      ///< seconds, of the idle times
};

/// The most threads that the bounds allow: the cores of the affinity, no more than the quota, at least 1.
int mostCores(const Bounds& bounds);

/// The free cores of the time between two readings, as `freeCores` counts them. This process's own threads,
/// such as OpenBLAS's, which spin for a while after each threaded call, or those of a least squares, which
/// end with it, make as many cores free as their processor time fills, but only those threads that ran for at
/// least three quarters of the time that they were ready to: one that shares its core with other work waits
/// for it, and frees nothing. The process's time that no thread of the readings accounts for, of threads
/// that ended without noting it or began since the threads were listed, counts as had to themselves. Where
/// the process's time fills the busy time of every core but for a quarter of one core's and a tick, nothing
/// else ran, and every core is free, however its threads waited for each other. A window shorter than a tick
/// and a half, or a reading without idle times, gives 1.
int freeBetween(const Reading& before, const Reading& after, const Bounds& bounds);

/// Gives the text of a file by its path; empty when it cannot be read.
using ReadFile = std::function<std::string(const std::string& path)>;

/// The cores' worth of processor time that the control groups of this process allow, from the text of
/// /proc/self/cgroup: the least quota along its path from its own group up, in cgroup v2's cpu.max or v1's
/// cpu.cfs_quota_us over cpu.cfs_period_us. Infinity when none is set.
double cpuQuota(std::string_view procSelfCgroup, const ReadFile& read);

}  // namespace cores
}  // namespace brevak
