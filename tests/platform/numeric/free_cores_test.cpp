#include "platform/numeric/free_cores.h"

#include <chrono>
#include <map>
#include <thread>

#include "platform/numeric/linear_algebra.h"
#include "support/busy_cores.h"

extern "C" int openblas_get_num_threads();

namespace brevak {
namespace {

using namespace cores;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
const double none = std::numeric_limits<double>::infinity();

TEST(FreeCores, ReadsEachProcessorsIdleTimeFromTheKernelsText) {
    // The sums first; then idle and waiting for input or output, the fourth and fifth times of a processor.
    const IdleTimes idle = idleTimes("cpu  100 0 50 1000 10 0 0 0 0 0\n"
                                     "cpu0 10 0 5 400 4 0 0 0 0 0\n"
                                     "cpu2 10 0 5 300 6 0 0 0 0 0\n"
                                     "cpu3 10 0\n"
                                     "intr 1 2 3\n"
                                     "cpu4 10 0 5 300 6 0 0 0 0 0\n");
    EXPECT_THAT(idle, ElementsAre(404, -1, 306));
    EXPECT_THAT(idleTimes("cpu0 10 0 5 400 4 0 0 0 0 0\ncpu1 10 0 5 4"), ElementsAre(404));
    EXPECT_THAT(idleTimes(""), IsEmpty());
    EXPECT_THAT(idleTimes("processor : 0\n"), IsEmpty());
}

/// Eight processors over a window of ten ticks of 10 ms unless said otherwise; times are in ticks.
struct WindowCase {
    const char* name;
    std::vector<int> allowed;
    std::vector<std::int64_t> idle;  ///< over the window, by processor
    int expected;
    double ownTicks = 0;  ///< of all the threads of the process
    double quota = none;
    double windowTicks = 10;
};

TEST(FreeCores, CountsTheCoresOfTheAffinityThatNothingElseKeptBusy) {
    const std::vector<int> half{4, 5, 6, 7};
    const WindowCase cases[] = {
        {"only the cores of the affinity count", half, {10, 10, 10, 10, 10, 10, 0, 0}, 2},
        {"two of three busy", {5, 6, 7}, {10, 10, 10, 10, 10, 10, 0, 0}, 1},
        {"idle for three quarters, give or take the tick of rounding", half, {0, 0, 0, 0, 6, 7, 10, 10}, 3},
        {"the process's own time frees a core that it kept busy", half, {0, 0, 0, 0, 0, 0, 10, 10}, 3, 10},
        {"but no more than its time fills", half, {0, 0, 0, 0, 0, 0, 10, 10}, 3, 15},
        {"as its threads spin after a call", half, {0, 0, 0, 0, 0, 0, 0, 0}, 4, 40},
        {"or spun for part of the window", half, {0, 0, 0, 0, 6, 6, 6, 6}, 4, 16},
        {"as many as they fill", half, {0, 0, 0, 0, 6, 6, 6, 6}, 2, 8},
        {"a short window", half, {0, 0, 0, 0, 1, 1, 0, 2}, 3, 0, none, 2},
        {"a window under a tick and a half tells nothing", half, {1, 1, 1, 1, 1, 1, 1, 1}, 1, 0, none, 1.4},
        {"a processor that the kernel does not list is not free",
         {4, 5, 6, 7, 9},
         {10, 10, 10, 10, 10, 10, 10, 10},
         4,
         10},
        {"the quota", half, {10, 10, 10, 10, 10, 10, 10, 10}, 2, 0, 2.5},
        {"a quota under one core", half, {10, 10, 10, 10, 10, 10, 10, 10}, 1, 0, 0.5},
    };
    for (const WindowCase& row : cases) {
        const double tick = 0.01;
        Reading before{IdleTimes(8, 1000), 100, 3};
        Reading after = before;
        for (std::size_t processor = 0; processor < row.idle.size(); ++processor)
            after.idle[processor] += row.idle[processor];
        after.at += row.windowTicks * tick;
        after.ownSeconds += row.ownTicks * tick;
        const Bounds bounds{row.allowed, row.quota, tick};
        EXPECT_EQ(freeBetween(before, after, bounds), row.expected) << row.name;
        // An idle time that could not be read leaves no count.
        EXPECT_EQ(freeBetween(before, {IdleTimes(), after.at, after.ownSeconds}, bounds), 1) << row.name;
    }
}

TEST(FreeCores, HoldsToTheLeastQuotaOfTheControlGroupsOnTheWayUp) {
    struct QuotaCase {
        const char* name;
        const char* groups;  ///< /proc/self/cgroup
        std::map<std::string, std::string> files;
        double expected;
    };
    const QuotaCase cases[] = {
        {"its own group", "0::/a/b\n", {{"/sys/fs/cgroup/a/b/cpu.max", "250000 100000\n"}}, 2.5},
        {"a parent's",
         "0::/a/b\n",
         {{"/sys/fs/cgroup/a/b/cpu.max", "max 100000\n"}, {"/sys/fs/cgroup/a/cpu.max", "150000 100000\n"}},
         1.5},
        {"none", "0::/a\n", {{"/sys/fs/cgroup/a/cpu.max", "max 100000\n"}}, none},
        {"a container's, as the root of what it sees",
         "0::/docker/1f2e\n",
         {{"/sys/fs/cgroup/cpu.max", "200000 100000\n"}},
         2},
        {"cgroup v1",
         "5:memory:/job\n4:cpu,cpuacct:/job\n",
         {{"/sys/fs/cgroup/cpu/job/cpu.cfs_quota_us", "50000\n"},
          {"/sys/fs/cgroup/cpu/job/cpu.cfs_period_us", "100000\n"}},
         0.5},
        {"cgroup v1 without a quota",
         "4:cpu,cpuacct:/\n",
         {{"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
          {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
         none},
        {"only another controller's group",
         "2:cpuacct:/job\n",
         {{"/sys/fs/cgroup/cpu/job/cpu.cfs_quota_us", "50000\n"},
          {"/sys/fs/cgroup/cpu/job/cpu.cfs_period_us", "100000\n"}},
         none},
        {"a text of no groups", "garbage", {{"/sys/fs/cgroup/cpu.max", "100000 100000\n"}}, none},
    };
    for (const QuotaCase& row : cases) {
        const auto read = [&](const std::string& path) {
            const auto file = row.files.find(path);
            return file == row.files.end() ? std::string() : file->second;
        };
        EXPECT_EQ(cpuQuota(row.groups, read), row.expected) << row.name;
    }
}

TEST(FreeCores, TwoBusyCoresOfThreeAllowedLeaveOneThread) {
    const std::vector<int> cores = test::allowedCores();
    if (cores.size() < 3) GTEST_SKIP() << "This needs three cores.";
    const std::vector<int> three(cores.end() - 3, cores.end());
    const test::AllowedCores allowed(three);
    const test::Spinners busy({three[1], three[2]});
    // Long enough for no earlier count to be gone by, so that the cores are watched.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(freeCores(), 1);
    // Then counted over the time since.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(freeCores(), 1);

    computeOnOneThread();
    const int previous = coreCount();
    const LimitedBy previousLimit = coreLimit();
    setCoreCount(3);
    setCoreLimit(LimitedBy::FreeCores);
    {
        const UsingCores large(1e12);
        EXPECT_EQ(openblas_get_num_threads(), 1);
    }
    setCoreCount(previous);
    setCoreLimit(previousLimit);
}

}  // namespace
}  // namespace brevak
