#include "platform/numeric/free_cores.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sched.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brevak {
namespace cores {
namespace {

/// The shortest time between two readings that tells an idle core from a busy one, in ticks of the idle
/// times: over a tick and a half an idle core shows an idle tick nearly always, and a busy one never.
constexpr double ticksThatTell = 1.5;

/// The integer at the start of `text` after any spaces, and `text` moves past it; nothing where there is
/// none.
std::optional<std::int64_t> nextInteger(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

/// The cores' worth of a quota of processor time in each period, from texts that begin with the two; infinity
/// where the quota is none, as "max" or -1 says.
double coresWorth(std::string_view quota, std::string_view period) {
    const std::optional<std::int64_t> time = nextInteger(quota);
    const std::optional<std::int64_t> length = nextInteger(period);
    if (!time || !length || *time <= 0 || *length <= 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(*time) / static_cast<double>(*length);
}

/// The quota of a group folder: cgroup v2's cpu.max, "150000 100000" or "max 100000", or v1's two files.
double quotaOf(const std::string& folder, bool unified, const ReadFile& read) {
    if (!unified) return coresWorth(read(folder + "/cpu.cfs_quota_us"), read(folder + "/cpu.cfs_period_us"));
    const std::string limit = read(folder + "/cpu.max");
    const std::size_t space = limit.find(' ');
    return space == std::string::npos ? std::numeric_limits<double>::infinity()
                                      : coresWorth(limit, std::string_view(limit).substr(space));
}

/// Whether a list of cgroup v1's controllers, such as "cpu,cpuacct", holds the one of processor time.
bool listsProcessorTime(std::string_view controllers) {
    while (!controllers.empty()) {
        const std::size_t comma = controllers.find(',');
        if (controllers.substr(0, comma) == "cpu") return true;
        if (comma == std::string_view::npos) break;
        controllers.remove_prefix(comma + 1);
    }
    return false;
}

/// The processor time of this process's own threads since `before` that had their cores to themselves: that
/// of the threads of `after` that ran for at least three quarters of the time that they were ready to run, at
/// most a window's each, and the process's time that none of them accounts for, of threads that ended
/// unseen; none when `before` holds no threads.
double unhinderedTime(const Reading& before, const Reading& after, double window) {
    if (before.threads.empty()) return 0;
    double time = 0;
    double accounted = 0;
    for (const ThreadTimes& thread : after.threads) {
        // A thread that began since counts from its beginning.
        const auto earlier = std::ranges::lower_bound(before.threads, thread.id, {}, &ThreadTimes::id);
        const bool known = earlier != before.threads.end() && earlier->id == thread.id;
        const double ran = std::max(thread.running - (known ? earlier->running : 0), 0.0);
        const double running = std::min(ran, window);
        const double waiting = std::max(thread.waiting - (known ? earlier->waiting : 0), 0.0);
        accounted += ran;
        if (3 * waiting <= running) time += running;
    }
    if (before.processTime >= 0 && after.processTime >= 0)
        time += std::max(after.processTime - before.processTime - accounted, 0.0);
    return time;
}

}  // namespace

std::optional<ThreadTimes> threadTimes(int id, std::string_view schedstat) {
    const std::optional<std::int64_t> running = nextInteger(schedstat);
    const std::optional<std::int64_t> waiting = nextInteger(schedstat);
    if (!running || !waiting || *running < 0 || *waiting < 0) return std::nullopt;
    return ThreadTimes{id, 1e-9 * static_cast<double>(*running), 1e-9 * static_cast<double>(*waiting)};
}

IdleTimes idleTimes(std::string_view procStat) {
    IdleTimes idle;
    // "cpu3 user nice system idle iowait ...", one line a processor after the line "cpu ..." of their sums.
    while (procStat.starts_with("cpu")) {
        const std::size_t end = procStat.find('\n');
        if (end == std::string_view::npos) break;
        std::string_view line = procStat.substr(3, end - 3);
        procStat.remove_prefix(end + 1);
        if (line.starts_with(' ')) continue;
        std::array<std::optional<std::int64_t>, 6> fields;  // the processor's number, then its times
        for (auto& field : fields) field = nextInteger(line);
        if (!std::ranges::all_of(fields, [](const auto& field) { return field && *field >= 0; })) continue;
        const auto processor = static_cast<std::size_t>(*fields[0]);
        if (processor >= idle.size()) idle.resize(processor + 1, -1);
        idle[processor] = *fields[4] + *fields[5];
    }
    return idle;
}

int mostCores(const Bounds& bounds) {
    const double allowed = static_cast<double>(bounds.allowed.size());
    return static_cast<int>(std::max(std::floor(std::min(allowed, bounds.quota)), 1.0));
}

int freeBetween(const Reading& before, const Reading& after, const Bounds& bounds) {
    const double window = after.at - before.at;
    if (window < ticksThatTell * bounds.tick || before.idle.empty() || after.idle.empty()) return 1;
    int free = 0;
    int listed = 0;
    double busyTime = 0;  ///< of all the cores
    struct Busy {
        double shortfall;  ///< of idle time, to count as free
        double time;       ///< that it was busy
    };
    std::vector<Busy> busy;
    for (const int core : bounds.allowed) {
        const auto index = static_cast<std::size_t>(core);
        if (index >= before.idle.size() || index >= after.idle.size() || before.idle[index] < 0 ||
            after.idle[index] < 0)
            continue;
        ++listed;
        const double idle = static_cast<double>(after.idle[index] - before.idle[index]) * bounds.tick;
        busyTime += std::max(window - idle, 0.0);
        // Idle time is counted in whole ticks, so a core idle all along may show a tick less.
        const double shortfall = 0.75 * window - idle - bounds.tick;
        if (shortfall <= 0)
            ++free;
        else
            busy.push_back({shortfall, std::max(window - idle, 0.0)});
    }
    // Where this process's own time fills the busy time of all the cores, but for less than a quarter of one
    // core's and a tick, no other work took any of them: its threads that waited, waited for each other, as
    // where the scheduler put two of them on one core for a while and left another idle. Counted by thread,
    // those two would free nothing.
    if (!before.threads.empty() && before.processTime >= 0 && after.processTime >= 0 &&
        busyTime - (after.processTime - before.processTime) <= 0.25 * window + bounds.tick)
        return std::clamp(listed, 1, mostCores(bounds));
    // This process's own threads kept some of the busy cores busy: those that were not kept waiting had their
    // cores to themselves. Which cores they were does not matter to the count, and a thread that moves
    // between them is last seen on one, so their time goes to those nearest to free first, each of which
    // takes up all of its busy time.
    std::ranges::sort(busy, {}, &Busy::shortfall);
    double own = unhinderedTime(before, after, window);
    for (const Busy& core : busy) {
        if (core.shortfall > own) break;
        own -= std::min(core.time, own);
        ++free;
    }
    return std::clamp(free, 1, mostCores(bounds));
}

double cpuQuota(std::string_view procSelfCgroup, const ReadFile& read) {
    double least = std::numeric_limits<double>::infinity();
    // "0::/path" for cgroup v2, "4:cpu,cpuacct:/path" for v1's controller of processor time.
    for (std::string_view rest = procSelfCgroup; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const bool unified = controllers.empty();
        if (!unified && !listsProcessorTime(controllers)) continue;
        // Every group on the way up may hold a quota of its own. Inside a container, the group named may be
        // the host's, and the container's own is the root of what it sees.
        for (std::string group(line.substr(second + 1));;) {
            const std::string base = unified ? "/sys/fs/cgroup" : "/sys/fs/cgroup/cpu";
            least = std::min(least, quotaOf(group == "/" ? base : base + group, unified, read));
            const std::size_t parent = group.rfind('/');
            if (group == "/" || parent == std::string::npos) break;
            group.resize(std::max<std::size_t>(parent, 1));  // "/a" has the parent "/"
        }
    }
    return least;
}

}  // namespace cores

namespace {

using namespace cores;

/// The start of a small file of the system's, such as one under /proc, as much as `buffer` holds; empty when
/// it cannot be read.
std::string_view readStart(const char* path, std::span<char> buffer) {
    int file = -1;
    do file = open(path, O_RDONLY | O_CLOEXEC);
    while (file < 0 && errno == EINTR);
    if (file < 0) return {};
    std::size_t length = 0;
    while (length < buffer.size()) {
        const ssize_t part = read(file, buffer.data() + length, buffer.size() - length);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) length = 0;
        if (part <= 0) break;
        length += static_cast<std::size_t>(part);
    }
    close(file);
    return {buffer.data(), length};
}

std::string readSmallFile(const std::string& path) {
    std::array<char, 4096> buffer{};
    return std::string(readStart(path.c_str(), buffer));
}

double seconds(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + 1e-9 * static_cast<double>(time.tv_nsec);
}

/// A thread of this process and its open schedstat file.
struct ThreadFile {
    int id;
    int file;
};

/// Keeps `open` to the threads that /proc/self/task lists, by id: opens the files of those begun since, and
/// closes those of the ended ones.
void listThreads(std::vector<ThreadFile>& open) {
    static DIR* tasks = nullptr;
    if (tasks == nullptr) tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return;
    rewinddir(tasks);
    std::vector<ThreadFile> listed;
    std::array<char, 32> path{};
    constexpr std::string_view file = "/schedstat";
    while (const dirent* entry = readdir(tasks)) {
        const std::string_view name(entry->d_name);
        int id = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
        if (error != std::errc() || end != name.data() + name.size() ||
            name.size() + file.size() >= path.size())
            continue;
        const auto known = std::ranges::lower_bound(open, id, {}, &ThreadFile::id);
        if (known != open.end() && known->id == id) {
            listed.push_back({id, std::exchange(known->file, -1)});
            continue;
        }
        std::ranges::copy(file, std::ranges::copy(name, path.begin()).out);
        path[name.size() + file.size()] = '\0';
        const int descriptor = openat(dirfd(tasks), path.data(), O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) listed.push_back({id, descriptor});
    }
    for (const ThreadFile& ended : open) {
        if (ended.file >= 0) close(ended.file);
    }
    std::ranges::sort(listed, {}, &ThreadFile::id);
    open = std::move(listed);
}

/// The times of this process's threads at `now`, by id. Each thread's file stays open while it lives, as
/// opening it would cost twice as much as reading it, and the threads are listed anew at most four times a
/// second, as the listing costs as much as reading them all: a thread begun meanwhile is not yet counted, and
/// one that has ended is passed over.
std::vector<ThreadTimes> threadsNow(double now) {
    static std::vector<ThreadFile> open;
    static double listedAt = -1;
    if (listedAt < 0 || now - listedAt > 0.25) {
        listThreads(open);
        listedAt = now;
    }
    std::vector<ThreadTimes> threads;
    threads.reserve(open.size());
    std::array<char, 128> text{};
    for (ThreadFile& thread : open) {
        ssize_t length = -1;
        do length = pread(thread.file, text.data(), text.size(), 0);
        while (length < 0 && errno == EINTR);
        // The file of a thread that has ended, whose number another may have taken, reads nothing.
        const auto times = length > 0
                               ? threadTimes(thread.id, {text.data(), static_cast<std::size_t>(length)})
                               : std::nullopt;
        if (times) {
            threads.push_back(*times);
        } else {
            close(thread.file);
            thread.file = -1;
        }
    }
    std::erase_if(open, [](const ThreadFile& thread) { return thread.file < 0; });
    return threads;
}

/// The last times of the threads that noted their end since the last reading, by the order of their ends.
struct EndedThreads {
    std::mutex mutex;
    std::vector<ThreadTimes> times;
};

EndedThreads& endedThreads() {
    static EndedThreads ended;
    return ended;
}

/// Adds to `threads`, by id, the threads that noted their end since the last reading, apart from any that it
/// still lists, whose times are later.
void addEndedThreads(std::vector<ThreadTimes>& threads) {
    std::vector<ThreadTimes> ended;
    {
        EndedThreads& noted = endedThreads();
        const std::lock_guard lock(noted.mutex);
        ended.swap(noted.times);
    }
    if (ended.empty()) return;
    const std::size_t listed = threads.size();
    for (const ThreadTimes& thread : ended) {
        const auto live = std::ranges::lower_bound(
            threads.begin(), threads.begin() + static_cast<long>(listed), thread.id, {}, &ThreadTimes::id);
        if (live == threads.begin() + static_cast<long>(listed) || live->id != thread.id)
            threads.push_back(thread);
    }
    std::ranges::stable_sort(threads, {}, &ThreadTimes::id);
    // A number taken again by a later thread keeps the latest end.
    const auto repeated = std::ranges::unique(threads.rbegin(), threads.rend(), {}, &ThreadTimes::id);
    threads.erase(threads.begin(), repeated.begin().base());
}

}  // namespace

OwnTimes ownTimes() {
    std::array<char, 128> text{};
    const std::optional<ThreadTimes> times =
        threadTimes(static_cast<int>(gettid()), readStart("/proc/thread-self/schedstat", text));
    if (!times) return {};
    // Its own clock is exact where the schedstat may lag by a tick (`readingNow`).
    return {std::max(times->running, seconds(CLOCK_THREAD_CPUTIME_ID)), times->waiting};
}

bool keptWaiting(const OwnTimes& since) {
    const OwnTimes now = ownTimes();
    return 3 * (now.waiting - since.waiting) > now.running - since.running;
}

void noteEndingThread() {
    std::array<char, 128> text{};
    std::optional<ThreadTimes> times =
        threadTimes(static_cast<int>(gettid()), readStart("/proc/thread-self/schedstat", text));
    if (!times) return;
    times->running = std::max(times->running, seconds(CLOCK_THREAD_CPUTIME_ID));  // as in `readingNow`
    EndedThreads& noted = endedThreads();
    const std::lock_guard lock(noted.mutex);
    // Where no count reads them, as when the threads are asked for directly, the oldest go: their time then
    // counts as had to themselves.
    constexpr std::size_t mostKept = 256;
    if (noted.times.size() >= mostKept) noted.times.erase(noted.times.begin());
    noted.times.push_back(*times);
}

Reading cores::readingNow() {
    // The buffer and the threads' open files are kept from one reading to the next, for any caller.
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    // A line a processor, of some 60 bytes: enough for a thousand.
    static std::vector<char> buffer(1 << 16);
    Reading reading;
    reading.idle = idleTimes(readStart("/proc/stat", buffer));
    reading.at = seconds(CLOCK_MONOTONIC);
    reading.threads = threadsNow(reading.at);
    addEndedThreads(reading.threads);
    // A thread's schedstat adds its running time as the scheduler takes note of it, at a tick or a switch,
    // so the calling thread, which is running as it reads, would show up to a tick less than it ran: the rest
    // would then fall in the next window, where the 3 ms of work before a watch of 15 ms freed a core that
    // other work kept busy. Its own clock is exact.
    const auto self =
        std::ranges::lower_bound(reading.threads, static_cast<int>(gettid()), {}, &ThreadTimes::id);
    if (self != reading.threads.end() && self->id == static_cast<int>(gettid()))
        self->running = std::max(self->running, seconds(CLOCK_THREAD_CPUTIME_ID));
    // Read after the threads, so that the time of none is counted in it and not in them.
    reading.processTime = seconds(CLOCK_PROCESS_CPUTIME_ID);
    return reading;
}

namespace {

/// At `now`, in seconds on the steady clock.
Bounds boundsNow(double now) {
    Bounds bounds;
    // Of up to 1024 processors; on a larger machine the call fails, and the count is 1.
    cpu_set_t affinity;
    CPU_ZERO(&affinity);
    if (sched_getaffinity(0, sizeof affinity, &affinity) == 0) {
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &affinity)) bounds.allowed.push_back(core);
        }
    }
    // Its four or more files cost as much as all the rest, and a quota seldom changes.
    static double quota = 0;
    static double quotaRead = -1;
    if (quotaRead < 0 || now - quotaRead > 1) {
        quota = cpuQuota(readSmallFile("/proc/self/cgroup"), readSmallFile);
        quotaRead = now;
    }
    bounds.quota = quota;
    bounds.tick = 1.0 / static_cast<double>(std::max(sysconf(_SC_CLK_TCK), 1L));
    return bounds;
}

/// The threads that the kernel counts as running or ready to run, this one included, or -1 where it does not
/// say.
int runnableThreads() {
    std::array<char, 128> line{};
    // "1.61 2.16 1.36 runnable/all last": the fourth field.
    std::string_view text = readStart("/proc/loadavg", line);
    for (int field = 0; field < 3; ++field) {
        const std::size_t space = text.find(' ');
        if (space == std::string_view::npos) return -1;
        text.remove_prefix(space + 1);
    }
    const std::optional<std::int64_t> runnable = nextInteger(text);
    return runnable ? static_cast<int>(*runnable) : -1;
}

}  // namespace

namespace {

/// A count that stands for the scopes that follow closely, in seconds.
constexpr double stillFresh = 0.02;
/// An older reading no longer tells what runs now, in seconds.
constexpr double longestWindow = 0.5;

/// What the counts go by, of whichever thread counts.
struct Counts {
    std::mutex mutex;
    Reading since;  ///< the reading that the next count goes from
    double countedAt = -1;
    int lastCount = 1;
};

Counts& counts() {
    static Counts shared;
    return shared;
}

/// The count of the cores free between `state.since` and `reading`, which the next count then goes from.
int countedBy(Counts& state, Reading reading, const Bounds& bounds) {
    state.lastCount = freeBetween(state.since, reading, bounds);
    state.since = std::move(reading);
    state.countedAt = state.since.at;
    return state.lastCount;
}

/// The count where it needs no watch, or else nothing, with `state.since` the reading that a watch then goes
/// from, and `watched` the seconds that it has watched so far. Under the lock of `state`.
std::optional<int> countWithoutWatching(Counts& state, Bounds& bounds, Reading& reading, double& watched) {
    const double now = seconds(CLOCK_MONOTONIC);
    if (state.countedAt >= 0 && now - state.countedAt < stillFresh) return state.lastCount;
    bounds = boundsNow(now);
    // No cores allowed, as where the affinity cannot be read, also leave one.
    if (mostCores(bounds) == 1) return 1;
    reading = readingNow();
    if (reading.idle.empty()) return 1;
    const bool recent = !state.since.idle.empty() && reading.at - state.since.at <= longestWindow;
    if (!recent && runnableThreads() == 1) {
        // Nothing but the calling thread runs anywhere.
        state.since = reading;
        state.countedAt = reading.at;
        return state.lastCount = mostCores(bounds);
    }
    if (!recent) state.since = reading;
    watched = reading.at - state.since.at;
    if (watched < ticksThatTell * bounds.tick) return std::nullopt;
    return countedBy(state, std::move(reading), bounds);
}

}  // namespace

int freeCores(bool worthWaiting) {
    Counts& state = counts();
    const std::lock_guard lock(state.mutex);
    Bounds bounds;
    Reading reading;
    double watched = 0;
    if (const std::optional<int> count = countWithoutWatching(state, bounds, reading, watched)) return *count;
    if (!worthWaiting) return 1;
    std::this_thread::sleep_for(std::chrono::duration<double>(ticksThatTell * bounds.tick - watched));
    return countedBy(state, readingNow(), bounds);
}

FreeCoresNow freeCoresNow() {
    Counts& state = counts();
    const std::lock_guard lock(state.mutex);
    Bounds bounds;
    Reading reading;
    double watched = 0;
    if (const std::optional<int> count = countWithoutWatching(state, bounds, reading, watched))
        return {*count};
    const std::chrono::duration<double> left(ticksThatTell * bounds.tick - watched);
    return {1, std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(left)};
}

}  // namespace brevak
