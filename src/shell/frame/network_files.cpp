#include "shell/frame/network_files.h"

#include "platform/ui/messages.h"
#include "shell/data/saveascii.h"

namespace brevak {

void warnNothingToSave(Window& owner) {
    uiwait(warndlg(owner,
                   "The network is not created. please run this module at least once before saving it.",
                   "Error on saving network"));
}

namespace {

/// Saves the model as `save` does, telling a failure with the file and the system's reason.
void saveTellingFailure(Window& owner, const std::function<void()>& save) {
    if (const auto failure = failedWrite("Saving the network file has failed.", save))
        warndlg(owner, *failure, "Error on saving network");
}

}  // namespace

void saveNetworkFile(Window& owner, const QString& title, const std::string& variable,
                     const std::function<Value()>& make) {
    saveTellingFailure(owner, [&] { saveModel(owner, title, variable, make); });
}

void saveNetworkFile(Window& owner, const QString& title, const std::string& variable,
                     const std::function<Value(Progress&)>& build) {
    saveTellingFailure(owner, [&] { saveModel(owner, title, variable, build); });
}

namespace {

void warnNothingToExport(Window& owner, const ExportTexts& texts) {
    if (!texts.noModel.isEmpty()) {
        warndlg(owner, texts.noModel);
    } else {
        uiwait(warndlg(
            owner, "The network is not created. please run this module at least once before exporting it.",
            "Error on exporting network"));
    }
}

}  // namespace

void saveOutputs(Window& owner, const arma::vec& outputs, const SaveOutputTexts& texts) {
    QMessageBox* box = nullptr;
    if (outputs.is_empty()) {
        box = warndlg(owner, texts.missing);
    } else if (const auto file = uiputfile(owner, texts.title, ".txt")) {
        const std::optional<QString> failure =
            failedWrite(texts.failed, [&] { saveascii(*file, outputs, owner.progress()); });
        box = msgbox(owner, failure.value_or("Output data has been saved."));
    }
    if (box && texts.waits) uiwait(box);
}

void exportNetwork(Window& owner, const std::function<Value()>& network, const ExportTexts& texts) {
    if (!network) return warnNothingToExport(owner, texts);
    if (const auto outcome =
            savexml(owner, texts.label, network, texts.method + " network could not be exported."))
        warndlg(owner, outcome->value_or(texts.method + " network was exported successfully"));
}

}  // namespace brevak
