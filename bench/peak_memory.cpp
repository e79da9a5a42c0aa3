#include "peak_memory.h"

#include <cstdlib>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/fixtures.h"

extern char** environ;

namespace brevak {
namespace {

/// Names the file to which a process started for one benchmark writes its peak.
constexpr const char* peakFileVariable = "BREVAK_BENCH_PEAK_FILE";

/// Kilobytes of a line of /proc/self/status, such as "VmRSS".
double statusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1));
    }
    return 0;
}

/// Runs this program again for the benchmark `name` alone; false if it failed.
bool runAlone(const std::string& name, const std::filesystem::path& peakFile) {
    std::vector<std::string> arguments{"brevak_bench", fmt::format("--benchmark_filter=^{}(/|$)", name)};
    std::vector<std::string> variables{fmt::format("{}={}", peakFileVariable, peakFile.string())};
    for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts) list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace

PeakMemory::PeakMemory() : idleKilobytes_(statusKilobytes("VmRSS")) {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemory::megabytesAboveIdle() const {
    return (statusKilobytes("VmHWM") - idleKilobytes_) / 1024;
}

double peakMegabytesAlone(const std::string& name, benchmark::State& state,
                          const std::function<void()>& work) {
    if (const char* peakFile = std::getenv(peakFileVariable)) {
        // What the benchmark's own preparation freed goes back to the system first, or the allocator would
        // hand it to the work without raising the high-water mark.
        malloc_trim(0);
        const PeakMemory peak;
        work();
        const double megabytes = peak.megabytesAboveIdle();
        std::ofstream(peakFile) << megabytes;
        return megabytes;
    }
    const test::ScratchFolder folder;
    const std::filesystem::path peakFile = folder / "peak";
    double peak = -1;
    if (!runAlone(name, peakFile) || !(std::ifstream(peakFile) >> peak)) {
        state.SkipWithError("the benchmark failed in a process of its own");
    }
    return peak;
}

}  // namespace brevak
