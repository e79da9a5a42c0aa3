#include <fstream>
#include <string>

#include "budget.h"
#include "crossval/validation.h"
#include "support/fixtures.h"

namespace brevak::crossval {
namespace {

/// Megabytes that the process holds now, or the most that it has held since the last reset.
double residentMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1)) / 1024;
    }
    return 0;
}

/// Lets the peak that /proc reports start again from what the process holds now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// Uniform inputs and labels 1 to `classes`.
Dataset randomClasses(arma::uword rows, arma::uword inputs, arma::uword classes) {
    Random random(7);
    arma::mat data = random.uniformMatrix(rows, inputs + 1);
    data.col(inputs) = arma::floor(data.col(inputs) * static_cast<double>(classes)) + 1;
    return {"random", data};
}

}  // namespace

BUDGET(leave_one_out_sessions_2000x50, 300) {
    Random random(1);
    const Dataset data("wide", random.normalMatrix(2000, 50));
    const CvSettings settings{.method = &methods().front(), .folds = 2000};
    for (auto _ : state) benchmark::DoNotOptimize(createsessions(settings, data, random));
}

BUDGET(transductive_linear_mackey_glass, 300) {
    Random random(1);
    const CvSettings settings{.method = &findMethod(Task::Prediction, "Multiple Linear Regression"),
                              .folds = 5,
                              .trainmode = choice::squareRoot};
    NewSessions created = createsessions(settings, {"series", test::example("mackey_glass.txt")}, random);
    for (auto _ : state) {
        for (CvSession& session : created.sessions) validatenetwork(session, random);
    }
}

// Every session keeps its model for Save Network. The counter gives the most memory that the run took, in
// megabytes above what the process held before; it should stay under 300.
BUDGET(ecf_leave_one_out_1500x20, 150'000) {
    const Method& ecf = findMethod(Task::Classification, "Evolving Classificaiton Function");
    const CvSettings settings{.method = &ecf, .param = ecf.defaults(), .folds = 1500};
    const Dataset data = randomClasses(1500, 20, 3);
    double peak = 0;
    for (auto _ : state) {
        Random random(1);
        state.PauseTiming();
        const double start = residentMegabytes("VmRSS");
        resetPeak();
        state.ResumeTiming();
        NewSessions created = createsessions(settings, data, random);
        for (CvSession& session : created.sessions) validatenetwork(session, random);
        state.PauseTiming();
        peak = std::max(peak, residentMegabytes("VmHWM") - start);
        created = {};
        state.ResumeTiming();
    }
    state.counters["peak_mb"] = peak;
}

}  // namespace brevak::crossval
