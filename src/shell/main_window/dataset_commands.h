#pragma once

#include <QLineEdit>
#include <optional>
#include <type_traits>

#include "shell/frame/dataset_selector.h"
#include "shell/frame/workspace.h"

// What the main window's buttons do to the selected datasets. A cancelled or closed dialog ends a command
// with no change.

namespace brevak {

/// The window that asks a command's questions, and the datasets that it acts on.
struct CommandContext {
    Window& window;
    Workspace& workspace;
    DatasetSelector& list;

    /// In the order of the list.
    std::vector<Dataset> selected() const {
        std::vector<Dataset> datasets;
        for (const std::size_t position : list.selection())
            datasets.push_back(workspace.brevakdata.at(position));
        return datasets;
    }
};

/// Runs `compute`, which makes a command's result from its datasets, as one long call of the window's
/// Progress: on a worker, while the windows repaint and no command begins, so that no command holds the
/// window however large its data. `compute` touches only the matrices and the values that it captures, which
/// the command holds until it returns.
template <class Compute>
auto computed(Window& window, Compute&& compute) {
    std::optional<std::invoke_result_t<Compute&>> result;
    window.progress().runLong([&] { result.emplace(compute()); });
    return std::move(*result);
}

inline constexpr const char* noDatasetsText = "There are no dataset in the available dataset list.";
inline constexpr const char* noDatasetsTitle = "Dataset Not Available";

// list_commands.cpp
void btn_deletedata_Callback(const CommandContext& context);
void btn_deleteall_Callback(const CommandContext& context);
void btn_rename_Callback(const CommandContext& context);
void btn_view_Callback(const CommandContext& context);

// deriving_commands.cpp: these name their results themselves
void btn_split_Callback(const CommandContext& context, const QLineEdit* percentage);
void btn_normalise_Callback(const CommandContext& context);
void btn_transpose_Callback(const CommandContext& context);

// combining_commands.cpp: these ask for the name of their result
void btn_join_Callback(const CommandContext& context);
void btn_extract_Callback(const CommandContext& context);
void btn_multiply_Callback(const CommandContext& context);

}  // namespace brevak
