#include "app/modules.h"
#include "budget.h"
#include "support/fixtures.h"
#include "support/windows/scripted_user.h"

namespace brevak {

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
