#include <armadillo>
#include <chrono>
#include <ext/stdio_filebuf.h>
#include <fmt/format.h>
#include <thread>
#include <unistd.h>

#include "budget.h"
#include "platform/numeric/linear_algebra.h"
#include "support/windows/offscreen.h"

namespace {

constexpr double referenceYardstick = 50;

/// The best of five 1000 x 1000 matrix products, in milliseconds.
double measureYardstick() {
    const arma::mat factor(1000, 1000, arma::fill::randu);
    double best = arma::datum::inf;
    for (int repeat = 0; repeat < 5; ++repeat) {
        arma::wall_clock clock;
        clock.tic();
        const arma::mat product = factor * factor;
        benchmark::DoNotOptimize(product.memptr());
        best = std::min(best, 1000 * clock.toc());
    }
    return best;
}

/// Prints each measurement beside its budget, scaled to this machine's speed.
class BudgetReporter : public benchmark::BenchmarkReporter {
public:
    explicit BudgetReporter(std::FILE* table) : table_(table) {}

    bool ReportContext(const Context&) override {
        const double yardstick = measureYardstick();
        scale_ = yardstick / referenceYardstick;
        fmt::print(table_, "Yardstick: {:.1f} ms (reference {} ms)\n\n", yardstick, referenceYardstick);
        fmt::print(table_, "{:<48}{:>12}{:>10}{:>10}\n", "milliseconds", "measured", "budget", "scaled");
        return true;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) {
                fmt::print(table_, "{:<48}failed: {}\n", name, run.error_message);
                continue;
            }
            const double measured = run.GetAdjustedRealTime();
            // A measurement of a cost that no budget bounds, such as zlib's, shows none.
            const auto budget = run.counters.find("budget");
            if (budget == run.counters.end()) {
                fmt::print(table_, "{:<48}{:>12.1f}{:>10}{:>10}", name, measured, "-", "-");
            } else {
                fmt::print(table_, "{:<48}{:>12.1f}{:>10.0f}{:>10.0f}{}", name, measured,
                           budget->second.value, budget->second.value * scale_,
                           measured > budget->second.value * scale_ ? "  OVER" : "");
            }
            // Other counters, such as memory or a speedup, follow as they are.
            for (const auto& [counter, value] : run.counters) {
                if (counter != "budget") fmt::print(table_, "  {} {:.2f}", counter, value.value);
            }
            // Such as the message that a load showed.
            if (!run.report_label.empty()) fmt::print(table_, "  {}", run.report_label);
            fmt::print(table_, "\n");
        }
        std::fflush(table_);
    }

private:
    std::FILE* table_;
    double scale_ = 1;
};

}  // namespace

namespace brevak {

BusyCores::BusyCores(const std::vector<int>& cores) : spinners_(cores) {
    // Long enough for them to run, and for the threads of earlier runs to fall asleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

}  // namespace brevak

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const brevak::test::OffscreenApplication application(argc, argv);
    // Budgets hold for one core; a benchmark that compares it with several says so in its name.
    brevak::setCoreCount(1);

    // The table keeps the standard output to itself: what the learners print is dropped. The list of the
    // benchmarks, which the library writes to its reporter's stream, goes there too.
    std::FILE* table = fdopen(dup(STDOUT_FILENO), "w");
    if (!table || !std::freopen("/dev/null", "w", stdout)) return EXIT_FAILURE;
    __gnu_cxx::stdio_filebuf<char> tableBuffer(table, std::ios::out);
    std::ostream tableStream(&tableBuffer);
    BudgetReporter reporter(table);
    reporter.SetOutputStream(&tableStream);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    tableStream.flush();
}
