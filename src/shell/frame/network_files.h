#pragma once

#include "platform/neural/classifier.h"
#include "shell/frame/model_files.h"
#include "shell/frame/network_texts.h"

// The file commands of the network windows.

namespace brevak {

/// Whether there is a model that can be run. A reset leaves some classifiers' records without a network.
template <class Model>
bool holdsNetwork(const OrEmpty<Model>& model) {
    return model.has_value();
}

template <class Net>
bool holdsNetwork(const OrEmpty<ClassifierRecord<Net>>& model) {
    return model && model->net;
}

void warnNothingToSave(Window& owner);

/// Asks for a MAT-file and writes the value that `make` gives to it as `variable`, made within the write's
/// long call (saveModel). A file that cannot be written is told with the file and the system's reason.
void saveNetworkFile(Window& owner, const QString& title, const std::string& variable,
                     const std::function<Value()>& make);
/// The same for a model that `build` makes on the window's thread once a file is chosen, as it may train
/// again and show its progress.
void saveNetworkFile(Window& owner, const QString& title, const std::string& variable,
                     const std::function<Value(Progress&)>& build);

template <class Model>
void saveNetwork(Window& owner, const std::string& variable, const OrEmpty<Model>& model) {
    if (holdsNetwork(model)) {
        // The model stays as it is while it is written, as no command of the window begins meanwhile.
        saveNetworkFile(owner, "Save As", variable, [&] { return toValue(model); });
    } else {
        warnNothingToSave(owner);
    }
}

/// Replaces `model` by that of a file once `check` has not thrown Misfit for it. We never write a file
/// without a model, so one that holds none is refused like any other misfit, and the kept model stays.
/// False when the chooser is cancelled.
template <class Model>
bool loadNetwork(Window& owner, const std::string& variable, OrEmpty<Model>& model, auto&& check) {
    auto loaded = loadModel<OrEmpty<Model>>(owner, "Open Network", variable, [&](const OrEmpty<Model>& read) {
        if (!holdsNetwork(read)) throw Misfit("it holds no model");
        check(*read);
    });
    if (loaded) model = std::move(*loaded);
    return loaded.has_value();
}

/// Writes the outputs or classes of a run to a text file, one per line.
void saveOutputs(Window& owner, const arma::vec& outputs, const SaveOutputTexts& texts);

/// Writes the value that `network` makes as XML, making it within the write's long call, as a large model
/// takes a while to become one. No function means there is no model: nothing is written, and the window's
/// own refusal, or else the one of Save, says so.
void exportNetwork(Window& owner, const std::function<Value()>& network, const ExportTexts& texts);

}  // namespace brevak
