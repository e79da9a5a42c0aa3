#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "shell/editor/array_editor.h"
#include "shell/main_window/dataset_commands.h"

namespace brevak {
namespace {

bool isSelectedElsewhere(const CommandContext& context, std::size_t position) {
    return std::ranges::any_of(context.workspace.selectors(), [&](const DatasetSelector* selector) {
        return selector != &context.list && std::ranges::count(selector->selection(), position) > 0;
    });
}

std::size_t selectionAfterRemoving(std::size_t removed, const std::vector<std::size_t>& selection) {
    if (removed == 0 || selection.size() != 1) return 0;
    return removed <= selection.front() ? selection.front() - 1 : selection.front();
}

void removeDataset(const CommandContext& context, std::size_t position) {
    const std::vector<DatasetSelector*> selectors = context.workspace.selectors();
    for (DatasetSelector* selector : selectors) {
        selector->select(selectionAfterRemoving(position, selector->selection()));
    }
    context.workspace.brevakdata.remove(position);
    if (selectors.size() == 1) context.list.selectLast();
}

}  // namespace

void btn_deletedata_Callback(const CommandContext& context) {
    // From the last, so that the positions still to come stay valid.
    for (auto positions = context.list.selection(); !positions.empty(); positions.pop_back()) {
        if (isSelectedElsewhere(context, positions.back())) {
            warndlg(context.window, "The selected dataset is currently in use. Please close the module that "
                                    "is using this dataset before you proceed.");
            return;
        }
        removeDataset(context, positions.back());
    }
}

void btn_deleteall_Callback(const CommandContext& context) {
    if (context.workspace.selectors().size() > 1) {
        warndlg(context.window,
                "One or more datasets is currently in use. Please close all other modules before you proceed "
                "with this action.",
                "Dataset in use");
        return;
    }
    context.list.select(0);
    context.workspace.brevakdata.clear();
}

void btn_rename_Callback(const CommandContext& context) {
    const std::vector<std::size_t> positions = context.list.selection();
    if (positions.size() > 1) msgbox(context.window, "Please select one dataset only");
    if (positions.size() != 1) return;

    Dataset dataset = context.workspace.brevakdata.at(positions.front());
    const auto name = inputdlg(context.window, "What would you like to rename the selected dataset to?",
                               "Rename Dataset", toText(dataset.name));
    if (!name || name->isEmpty()) return;
    dataset.name = name->toStdString();
    context.workspace.brevakdata.replace(positions.front(), dataset);
}

void btn_view_Callback(const CommandContext& context) {
    if (context.workspace.brevakdata.empty())
        centrefig(warndlg(context.window, noDatasetsText, noDatasetsTitle));
    for (const Dataset& dataset : context.selected()) arrayeditor(context.window, context.workspace, dataset);
}

}  // namespace brevak
