#pragma once

#include <QPointer>

#include "platform/neural/classifier.h"
#include "platform/neural/mlp.h"
#include "shell/frame/network_window.h"

namespace brevak {

/// The kept perceptron classifier, `workspace.kept<PerceptronClassifier>()`, with the commands through which
/// a window other than its own acts on it.
struct PerceptronClassifier {
    static constexpr const char* variable = "mlpclassnet";

    OrEmpty<ClassifierRecord<MlpNetwork>> mlpclassnet;
    QPointer<NetworkWindow> window;  ///< its own window, while that is open

    void save(Window& owner) const;
    void load(Window& owner);
    /// Writes the classes of the last run in its own window.
    void saveOutput(Window& owner) const;
};

}  // namespace brevak
