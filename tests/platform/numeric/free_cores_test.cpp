#include "platform/numeric/free_cores.h"

#include <chrono>
#include <map>
#include <sched.h>
#include <thread>
#include <time.h>
#include <unistd.h>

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

/// A thread's running and waiting over the window, in ticks.
struct Thread {
    double running;
    double waiting = 0;
};

/// Eight processors over a window of ten ticks of 10 ms unless said otherwise; times are in ticks.
struct WindowCase {
    const char* name;
    std::vector<int> allowed;
    std::vector<std::int64_t> idle;  ///< over the window, by processor
    int expected;
    std::vector<Thread> threads = {};  ///< of the process
    double quota = none;
    double windowTicks = 10;
};

TEST(FreeCores, CountsTheCoresOfTheAffinityThatNothingElseKeptBusy) {
    const std::vector<int> half{4, 5, 6, 7};
    const std::vector<int> three{5, 6, 7};
    const std::vector<std::int64_t> busy(8, 0);
    const WindowCase cases[] = {
        {"only the cores of the affinity count", half, {10, 10, 10, 10, 10, 10, 0, 0}, 2},
        {"two of three busy", three, {10, 10, 10, 10, 10, 10, 0, 0}, 1},
        {"idle for three quarters, give or take the tick of rounding", half, {0, 0, 0, 0, 6, 7, 10, 10}, 3},
        {"the process's own thread frees a core that it kept busy",
         half,
         {0, 0, 0, 0, 0, 0, 10, 10},
         3,
         {{10}}},
        {"but no more than its time fills", half, {0, 0, 0, 0, 0, 0, 10, 10}, 3, {{10}, {5}}},
        {"as its threads spin after a call", half, busy, 4, {{10}, {10}, {10}, {10}}},
        {"or spun for part of the window", half, {0, 0, 0, 0, 6, 6, 6, 6}, 4, {{4}, {4}, {4}, {4}}},
        {"as many as they fill", half, {0, 0, 0, 0, 6, 6, 6, 6}, 2, {{2}, {2}, {2}, {2}}},
        // Other work that began on two of the cores during a call leaves its threads there waiting: starved,
        // as they yield at every meeting, or given half the core, as another scheduler shares it.
        {"threads kept waiting share their cores, and free none",
         three,
         busy,
         1,
         {{10}, {0.2, 9.8}, {0.3, 9.7}}},
        {"as when they get half of them", three, busy, 1, {{10}, {5, 5}, {5, 5}}},
        {"a thread that had three quarters of its time to itself", three, busy, 2, {{10}, {7.5, 2.5}}},
        {"a short window", half, {0, 0, 0, 0, 1, 1, 0, 2}, 3, {}, none, 2},
        {"a window under a tick and a half tells nothing", half, {1, 1, 1, 1, 1, 1, 1, 1}, 1, {}, none, 1.4},
        {"a processor that the kernel does not list is not free",
         {4, 5, 6, 7, 9},
         {10, 10, 10, 10, 10, 10, 10, 10},
         4,
         {{10}}},
        {"the quota", half, {10, 10, 10, 10, 10, 10, 10, 10}, 2, {}, 2.5},
        {"a quota under one core", half, {10, 10, 10, 10, 10, 10, 10, 10}, 1, {}, 0.5},
    };
    for (const WindowCase& row : cases) {
        const double tick = 0.01;
        Reading before{IdleTimes(8, 1000), 100, {}};
        Reading after = before;
        for (std::size_t processor = 0; processor < row.idle.size(); ++processor)
            after.idle[processor] += row.idle[processor];
        after.at += row.windowTicks * tick;
        // Each thread had run and waited for a while before, apart from the test's own thread, which has not.
        before.threads.push_back({1, 3, 1});
        after.threads.push_back({1, 3, 1});
        for (int id = 2; const Thread& thread : row.threads) {
            before.threads.push_back({id, 2, 2});
            after.threads.push_back({id++, 2 + thread.running * tick, 2 + thread.waiting * tick});
        }
        const Bounds bounds{row.allowed, row.quota, tick};
        EXPECT_EQ(freeBetween(before, after, bounds), row.expected) << row.name;
        // An idle time that could not be read leaves no count.
        EXPECT_EQ(freeBetween(before, {IdleTimes(), after.at, after.threads}, bounds), 1) << row.name;
        // Threads of unknown times free nothing.
        const int withoutThreads = freeBetween({before.idle, before.at, {}}, after, bounds);
        const int withoutOwn = freeBetween(before, {after.idle, after.at, before.threads}, bounds);
        EXPECT_EQ(withoutThreads, withoutOwn) << row.name;
        // A thread begun during the window counts from its beginning.
        Reading begun = after;
        for (ThreadTimes& thread : begun.threads) {
            if (thread.id == 1) continue;
            thread.running -= 2;
            thread.waiting -= 2;
        }
        EXPECT_EQ(freeBetween({before.idle, before.at, {{1, 3, 1}}}, begun, bounds), row.expected)
            << row.name;
    }
}

TEST(FreeCores, CountsTheProcesssThreadsThatEndedAsItsOwn) {
    // Four cores, all busy over a window of ten ticks of 10 ms, of which the test's thread kept one busy all
    // along. Times are in ticks.
    const double tick = 0.01;
    const std::vector<int> four{4, 5, 6, 7};
    const struct {
        const char* name;
        std::vector<Thread> ended;  ///< noted as they ended
        double unseen;              ///< of threads that ended without noting it
        int expected;
        bool processTime = true;
    } cases[] = {
        {"threads that ended unseen", {}, 20, 3},
        {"or noted their end, having had their cores to themselves", {{10}, {10}}, 0, 3},
        {"but those that waited for their cores free nothing", {{5, 5}, {4, 6}}, 0, 1},
        {"however their ends were seen", {{5, 5}}, 10, 2},
        {"without the process's time, the unseen free nothing", {}, 20, 1, false},
    };
    for (const auto& row : cases) {
        Reading before{IdleTimes(8, 1000), 100, {{1, 3, 1}}, 50};
        Reading after{IdleTimes(8, 1000), 100 + 10 * tick, {{1, 3 + 10 * tick, 1}}, 50 + 10 * tick};
        for (int id = 2; const Thread& thread : row.ended) {
            // The ended threads began during the window, or were seen before it.
            if (id % 2 == 1) before.threads.push_back({id, 1, 1});
            const double earlier = id % 2 == 1 ? 1 : 0;
            after.threads.push_back({id++, earlier + thread.running * tick, earlier + thread.waiting * tick});
            after.processTime += thread.running * tick;
        }
        after.processTime += row.unseen * tick;
        if (!row.processTime) before.processTime = after.processTime = -1;
        EXPECT_EQ(freeBetween(before, after, {four, none, tick}), row.expected) << row.name;
        // Threads of unknown times free nothing, whatever the process's time.
        EXPECT_EQ(freeBetween({before.idle, before.at, {}, before.processTime}, after, {four, none, tick}), 1)
            << row.name;
    }
}

TEST(FreeCores, CountsEveryCoreFreeWhereNothingButItsOwnThreadsRan) {
    // Three cores over ten ticks of 10 ms; core 5 ran one of the process's threads, core 7 two that shared it
    // for the whole window, as where the scheduler left core 6 idle. Times are in ticks.
    const double tick = 0.01;
    const std::vector<int> three{5, 6, 7};
    const struct {
        const char* name;
        std::int64_t idleOfSix;  ///< the rest of its window other work kept it busy
        int expected;
        bool processTime = true;
    } cases[] = {
        {"threads that waited for each other beside an idle core free every core", 10, 3},
        {"as they do beside other work of under a quarter of a core", 8, 3},
        {"but where other work kept a core busy, those that waited free nothing", 0, 1},
        {"as they do without the process's time", 10, 2, false},
    };
    for (const auto& row : cases) {
        Reading before{IdleTimes(8, 1000), 100, {{1, 3, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}}, 50};
        Reading after{IdleTimes(8, 1000), 100 + 10 * tick, {}, 50 + 20 * tick};
        after.idle[6] += row.idleOfSix;
        after.threads = {{1, 3, 1},
                         {2, 1 + 10 * tick, 1},
                         {3, 1 + 5 * tick, 1 + 5 * tick},
                         {4, 1 + 5 * tick, 1 + 5 * tick}};
        if (!row.processTime) before.processTime = after.processTime = -1;
        EXPECT_EQ(freeBetween(before, after, {three, none, tick}), row.expected) << row.name;
    }
}

double threadClock() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

/// Keeps the calling thread running for `seconds` of its own time.
void spin(double seconds) {
    const double start = threadClock();
    while (threadClock() - start < seconds) {
    }
}

TEST(FreeCores, ReadsTheCallingThreadsTimeAsItsOwnClockDoes) {
    // The kernel adds a running thread's time to its schedstat only at a tick, a switch or a look at its
    // clock, so a thread that reads its own would find up to a tick missing, which the next reading would
    // give a window that it did not run in.
    for (int repeat = 0; repeat < 5; ++repeat) {
        // Work that reads no clock of its own, which would bring the schedstat up to date.
        const auto end = std::chrono::steady_clock::now() + 5ms;
        while (std::chrono::steady_clock::now() < end) {
        }
        const Reading reading = readingNow();
        const double ran = threadClock();
        const auto self = std::ranges::find(reading.threads, static_cast<int>(gettid()), &ThreadTimes::id);
        ASSERT_NE(self, reading.threads.end());
        EXPECT_LT(ran - self->running, 0.0005);
    }
}

TEST(FreeCores, ReadsTheTimesOfThreadsThatEnded) {
    const Reading before = readingNow();
    int noted = 0;
    std::thread([&] {
        noted = static_cast<int>(gettid());
        spin(0.04);
        noteEndingThread();
    }).join();
    std::thread([&] { spin(0.04); }).join();
    const Reading after = readingNow();
    const auto ended = std::ranges::find(after.threads, noted, &ThreadTimes::id);
    ASSERT_NE(ended, after.threads.end());
    EXPECT_NEAR(ended->running, 0.04, 0.011);
    EXPECT_TRUE(std::ranges::is_sorted(after.threads, {}, &ThreadTimes::id));
    // The process's time holds both, the one that ended unseen too, and the next reading has neither.
    EXPECT_GE(after.processTime - before.processTime, 0.08 - 0.011);
    EXPECT_EQ(std::ranges::count(readingNow().threads, noted, &ThreadTimes::id), 0);
}

TEST(FreeCores, ReadsEachThreadsTimesFromTheKernelsText) {
    const std::optional<ThreadTimes> times = threadTimes(7, "2500000000 500000000 321\n");
    ASSERT_TRUE(times);
    EXPECT_EQ(times->id, 7);
    EXPECT_DOUBLE_EQ(times->running, 2.5);
    EXPECT_DOUBLE_EQ(times->waiting, 0.5);
    EXPECT_TRUE(threadTimes(7, "12 0"));
    EXPECT_FALSE(threadTimes(7, "12\n"));
    EXPECT_FALSE(threadTimes(7, ""));
    EXPECT_FALSE(threadTimes(7, "-1 0 0\n"));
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

    // A reading that failed would give 1 as well: the count goes by the idle time of each core and by the
    // times of this thread, which has just run for 30 ms of its own.
    const Reading before = readingNow();
    timespec start{};
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    while ((now.tv_sec - start.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec - start.tv_nsec) < 3e7);
    const Reading after = readingNow();
    for (const int core : three) {
        ASSERT_LT(static_cast<std::size_t>(core), after.idle.size());
        EXPECT_GE(after.idle[static_cast<std::size_t>(core)], before.idle[static_cast<std::size_t>(core)]);
    }
    const auto ownThread = [](const Reading& reading) {
        const auto thread = std::ranges::find(reading.threads, static_cast<int>(gettid()), &ThreadTimes::id);
        return thread == reading.threads.end() ? ThreadTimes{0, -1, -1} : *thread;
    };
    EXPECT_GE(ownThread(before).running, 0);
    // The kernel brings a running thread's time up to date at each of its ticks, 4 or 10 ms apart.
    EXPECT_NEAR(ownThread(after).running - ownThread(before).running, 0.03, 0.011);
    EXPECT_EQ(freeBetween(before, after, {three, none, 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK))}), 1);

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

    // A thread on a busy core waits for it about as long as it runs, from whichever moment it is judged.
    bool kept = false;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(three[1], &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        const OwnTimes from = ownTimes();
        do clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        while (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 <
               from.running + 0.02);
        kept = keptWaiting(from);
        noteEndingThread();  // as the threads of a call do, so that no later count takes its core for free
    }).join();
    EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace brevak
