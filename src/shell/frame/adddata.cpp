#include "shell/frame/adddata.h"

#include "platform/ui/messages.h"
#include "shell/dialogs/question.h"

namespace brevak {
namespace {

/// A name, or nothing when the user cancels or leaves the answer blank.
std::optional<QString> askForName(Window& owner, const QString& prompt, const QString& title) {
    std::optional<QString> name = inputdlg(owner, prompt, title);
    if (name && name->trimmed().isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> askForFreeName(Window& owner, const DatasetList& list) {
    std::optional<QString> name = askForName(owner, "Please enter a different filename.", "Rename");
    while (name && list.find(name->toStdString())) {
        name = askForName(
            owner,
            "The new name still exists in the Available Dataset List. Please enter a different filename.",
            "Rename");
    }
    return name;
}

}  // namespace

void adddata(Window& owner, Workspace& workspace, arma::mat result) {
    DatasetList& list = workspace.brevakdata;
    std::optional<QString> name =
        askForName(owner,
                   "Exporting result to Available Dataset List. To save this result "
                   "permenantly, use the save button on the main window",
                   "Enter a name");
    if (!name) return;

    if (const std::optional<std::size_t> namesake = list.find(name->toStdString())) {
        const QString answer = brevakquestdlg(
            owner,
            "A dataset with the same name exists in the Available Dataset List. What would you like to do?",
            "Duplicate filename", {"Replace", "Rename", "Cancel"}, "Replace");
        if (answer == "Replace") return list.replace(*namesake, {name->toStdString(), std::move(result)});
        name = answer == "Rename" ? askForFreeName(owner, list) : std::nullopt;
    }
    if (name) list.append({name->toStdString(), std::move(result)});
}

}  // namespace brevak
