#include "support/busy_cores.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
    const std::string delay =
        after.count() > 0 ? "sleep " + std::to_string(static_cast<double>(after.count()) / 1000) + "; " : "";
    const std::string script = delay + "while :; do :; done";
    const std::string shell = "/bin/sh";
    const std::string option = "-c";
    std::array<char*, 4> arguments{const_cast<char*>(shell.c_str()), const_cast<char*>(option.c_str()),
                                   const_cast<char*>(script.c_str()), nullptr};
    for (const int core : cores) {
        const cpu_set_t set = setOf({core});
        // The child borrows this process's memory until it runs the shell, and makes system calls alone. It
        // ends with the thread that made it, and keeps none of this process's files, such as the pipe of a
        // death test, whose reader would wait for it.
        const pid_t spinner = vfork();
        if (spinner == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setpgid(0, 0);  // a group of its own, so that the sleep before the loop ends with it
            sched_setaffinity(0, sizeof set, &set);
            const int nothing = open("/dev/null", O_RDWR);
            for (int standard = 0; standard < 3; ++standard) dup2(nothing, standard);
            close_range(3, ~0U, 0);
            execve(shell.c_str(), arguments.data(), environ);
            _exit(127);
        }
        if (spinner > 0) processes_.push_back(spinner);
    }
}

Spinners::~Spinners() {
    for (const int process : processes_) kill(-process, SIGKILL);
    for (const int process : processes_) waitpid(process, nullptr, 0);
}

AllowedCores::AllowedCores(const std::vector<int>& cores) : previous_(allowedCores()) {
    if (!allowEveryThread(cores)) throw std::runtime_error("The cores cannot be limited.");
}

AllowedCores::~AllowedCores() {
    allowEveryThread(previous_);
}

}  // namespace brevak::test
