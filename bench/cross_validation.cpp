#include <cstdlib>
#include <fmt/format.h>
#include <string>

#include "budget.h"
#include "crossval/validation.h"
#include "peak_memory.h"
#include "support/fixtures.h"

namespace brevak::crossval {
namespace {

/// Uniform inputs and labels 1 to `classes`, or uniform targets for 0.
Dataset randomRows(arma::uword rows, arma::uword inputs, arma::uword classes) {
    Random random(7);
    arma::mat data = random.uniformMatrix(rows, inputs + 1);
    if (classes > 0) data.col(inputs) = arma::floor(data.col(inputs) * static_cast<double>(classes)) + 1;
    return {"random", data};
}

void leaveOneOut(const Method& method, const Dataset& data) {
    const CvSettings settings{
        .method = &method, .param = method.defaults(), .folds = static_cast<double>(data.matrix().n_rows)};
    Random random(1);
    NewSessions created = createsessions(settings, data, random);
    for (CvSession& session : created.sessions) validatenetwork(session, random);
    benchmark::DoNotOptimize(created.sessions.back().poutput);
}

/// Leave-one-out by `method` on random data of 20 inputs, timed; every session keeps its model for Save
/// Network. The counter gives the most memory that the run took above what its process held before it, in a
/// process of its own; it should stay under 300 MB at 1,500 rows, and for DENFIS at 1,000.
void registerLeaveOneOut(const std::string& name, const Method& method, arma::uword rows, double budget) {
    benchmark::RegisterBenchmark(
        name.c_str(),
        [name, &method, rows, budget](benchmark::State& state) {
            const Dataset data = randomRows(rows, 20, method.task == Task::Classification ? 3 : 0);
            double peak = 0;
            for (auto _ : state) peak = peakMegabytesAlone(name, state, [&] { leaveOneOut(method, data); });
            state.counters["budget"] = budget;
            state.counters["peak_MB_above_idle"] = peak;
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

/// Each method on 300 rows, and ECF and DENFIS at the sizes of their memory budgets. With
/// BREVAK_BENCH_BUDGET_SIZES set, every method runs at its budget's size too, which takes about a quarter of
/// an hour.
const bool registered = [] {
    struct Case {
        const char* name;
        Task task;
        const char* label;
        double milliseconds300;  ///< the budget on 300 rows
        arma::uword rows;        ///< of the memory budget
        double milliseconds;     ///< the budget on those rows
        bool always = false;     ///< whether the run on those rows is one of the usual benchmarks
    };
    using enum Task;
    const Case cases[] = {
        {"mlr_prediction", Prediction, "Multiple Linear Regression", 1'000, 1500, 2'000},
        {"logreg", Prediction, "Logarithmic Regression", 1'000, 1500, 3'000},
        {"wknn", Prediction, "Weighted K Nearest Neighbour", 1'000, 1500, 2'000},
        {"mlp_prediction", Prediction, "Multi-Layer Perceptron", 6'000, 1500, 90'000},
        {"rbf_prediction", Prediction, "Radial Basis Function", 3'000, 1500, 60'000},
        {"denfis", Prediction, "Dynamic Evolving Neuro-Fuzzy Inference System", 12'000, 1000, 200'000, true},
        {"efunn", Prediction, "Evolving Fuzzy Neural Networks", 2'000, 1500, 70'000},
        {"mlr_classification", Classification, "Multiple Linear Regression", 1'000, 1500, 2'000},
        {"svm", Classification, "Support Vector Machine", 6'000, 1500, 600'000},
        {"mlp_classification", Classification, "Multi-Layer Perceptron", 6'000, 1500, 120'000},
        {"rbf_classification", Classification, "Radial Basis Function", 3'000, 1500, 60'000},
        {"ecf", Classification, "Evolving Classificaiton Function", 3'000, 1500, 150'000, true},
        {"ecmc", Classification, "Evolving Clustering Method for Classification", 3'000, 1500, 150'000},
    };
    const bool budgetSizes = std::getenv("BREVAK_BENCH_BUDGET_SIZES") != nullptr;
    for (const Case& each : cases) {
        const Method& method = findMethod(each.task, each.label);
        registerLeaveOneOut(fmt::format("leave_one_out_{}_300x20", each.name), method, 300,
                            each.milliseconds300);
        if (budgetSizes || each.always) {
            registerLeaveOneOut(fmt::format("{}_leave_one_out_{}x20", each.name, each.rows), method,
                                each.rows, each.milliseconds);
        }
    }
    return true;
}();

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

}  // namespace brevak::crossval
