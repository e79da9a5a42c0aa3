#include "support/busy_cores.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevak::test {
namespace {

cpu_set_t setOf(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int core : cores) CPU_SET(core, &set);
    return set;
}

/// Every thread of this process; false when the calling one could not be limited. A thread that ends
/// meanwhile is passed over.
bool allowEveryThread(const std::vector<int>& cores) {
    const cpu_set_t set = setOf(cores);
    bool limited = true;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const pid_t thread = std::stoi(task.path().filename().string());
        if (sched_setaffinity(thread, sizeof set, &set) != 0 && thread == gettid()) limited = false;
    }
    return limited;
}

}  // namespace

std::vector<int> allowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    }
    return cores;
}

Spinners::Spinners(const std::vector<int>& cores, std::chrono::milliseconds after) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const long long nanoseconds = start.tv_nsec + std::chrono::nanoseconds(after).count();
    const timespec begin{start.tv_sec + static_cast<time_t>(nanoseconds / 1'000'000'000),
                         static_cast<long>(nanoseconds % 1'000'000'000)};
    for (const int core : cores) {
        const pid_t spinner = fork();
        if (spinner == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const cpu_set_t set = setOf({core});
            sched_setaffinity(0, sizeof set, &set);
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &begin, nullptr) == EINTR) {
            }
            volatile unsigned long turns = 0;
            while (true) turns = turns + 1;
        }
        if (spinner > 0) processes_.push_back(spinner);
    }
}

Spinners::~Spinners() {
    for (const int process : processes_) kill(process, SIGKILL);
    for (const int process : processes_) waitpid(process, nullptr, 0);
}

AllowedCores::AllowedCores(const std::vector<int>& cores) : previous_(allowedCores()) {
    if (!allowEveryThread(cores)) throw std::runtime_error("The cores cannot be limited.");
}

AllowedCores::~AllowedCores() {
    allowEveryThread(previous_);
}

}  // namespace brevak::test
