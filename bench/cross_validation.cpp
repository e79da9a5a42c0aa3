#include "budget.h"
#include "crossval/validation.h"
#include "support/fixtures.h"

namespace brevak::crossval {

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
