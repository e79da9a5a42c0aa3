#pragma once

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/modules.h"
#include "platform/numeric/random.h"
#include "shell/frame/workspace.h"
#include "support/fixtures.h"
#include "support/windows/any_module.h"
#include "support/windows/scripted_user.h"

namespace brevak {

/// The module whose menu item has the tag `tag`, from the one table that the program opens its windows by.
inline const Module& moduleOf(std::string_view tag) {
    static const std::vector<Module> all = modules();
    const auto found = std::ranges::find_if(all, [&](const Module& module) { return module.tag == tag; });
    if (found == all.end()) throw std::logic_error("There is no module " + std::string(tag) + ".");
    return *found;
}

/// A module's window as the benchmarks of the windows set it up: a scratch folder, a user who answers every
/// question obligingly there, a workspace from the draws of seed 1 that holds `data` as its one dataset,
/// "data", and the window on it, with what must come before its Start done.
class WindowOnData {
public:
    WindowOnData(const Module& module, arma::mat data)
        : added_(added(user_, folder_, workspace_, std::move(data))), window_(workspace_, module) {
        window_.prepare();
    }
    WindowOnData(std::string_view module, arma::mat data) : WindowOnData(moduleOf(module), std::move(data)) {}

    const test::AnyModule& window() const { return window_; }
    test::ScriptedUser& user() { return user_; }
    Workspace& workspace() { return workspace_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    /// Before the window opens, so that it lists the dataset.
    static bool added(test::ScriptedUser& user, const test::ScratchFolder& folder, Workspace& workspace,
                      arma::mat data) {
        user.otherwise(test::obliging(folder.path()));
        workspace.brevakdata.append({"data", std::move(data)});
        return true;
    }

    const test::ScratchFolder folder_;
    test::ScriptedUser user_;
    Workspace workspace_{Random(1)};
    bool added_;
    test::AnyModule window_;
};

/// `rows` x `columns` normal values from the draws of seed 1, the last column then a class from 1 to
/// `classes` drawn after them, unless `classes` is 0.
inline arma::mat normalData(arma::uword rows, arma::uword columns, arma::uword classes = 3) {
    Random random(1);
    arma::mat data = random.normalMatrix(rows, columns);
    if (classes > 0)
        data.col(columns - 1) = arma::ceil(static_cast<double>(classes) * random.uniformMatrix(rows, 1));
    return data;
}

}  // namespace brevak
