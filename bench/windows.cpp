#include <QElapsedTimer>
#include <QTimer>

#include "app/modules.h"
#include "budget.h"
#include "support/fixtures.h"
#include "support/windows/any_module.h"
#include "support/windows/scripted_user.h"

namespace brevak {
namespace {

/// The longest time without events, over the first second of each mode of a module on 5,000 x 10.
void longestPause(benchmark::State& state, const Module& module) {
    const test::ScratchFolder folder;
    test::ScriptedUser user;
    user.otherwise(test::obliging(folder.path()));
    Workspace workspace{Random(1)};
    workspace.brevakdata.append({"data", test::overlappingClasses(5000)});

    for (auto _ : state) {
        qint64 longest = 0;
        for (int mode = 0, modes = 1; mode < modes; ++mode) {
            const test::AnyModule window(workspace, module);
            modes = window.modeCount();
            window.prepare();
            QElapsedTimer sinceStart;
            QElapsedTimer sinceTick;
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                longest = std::max(longest, sinceTick.restart());
                if (sinceStart.hasExpired(1000)) Workspace::dismissAllWindows();
            });
            ticks.start(0);
            sinceStart.start();
            sinceTick.start();
            if (mode > 0) window.start(0);
            if (window.isOpen()) window.start(mode);
            Workspace::dismissAllWindows();
            test::settle();
        }
        state.SetIterationTime(static_cast<double>(longest) / 1000);
    }
    state.counters["budget"] = 200;
}

[[maybe_unused]] const bool registered = [] {
    for (const Module& module : modules()) {
        benchmark::RegisterBenchmark((std::string("longest_pause_") + module.tag).c_str(), longestPause,
                                     module)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    return true;
}();

}  // namespace

BUDGET(main_window_up, 500) {
    test::ScriptedUser user;
    user.otherwise([](QDialog& dialog) { dialog.reject(); });
    const test::ScratchFolder folder;
    const std::filesystem::path project = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    for (auto _ : state) {
        Workspace workspace;
        auto& window = workspace.create<MainWindow>(modules());
        window.start({});
        benchmark::DoNotOptimize(window.grab());
    }
    std::filesystem::current_path(project);
}

}  // namespace brevak
