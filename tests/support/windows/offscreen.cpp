#include "support/windows/offscreen.h"

#include <iostream>
#include <stdexcept>

#include "platform/numeric/linear_algebra.h"
#include "platform/ui/look.h"

namespace brevak::test {
namespace {

/// Prints Qt's messages, except its remarks on what the offscreen platform cannot do.
void printMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (!message.startsWith("This plugin does not support")) std::cerr << message.toStdString() << '\n';
}

}  // namespace

OffscreenApplication::OffscreenApplication(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Not the user's own, where each chooser would add its temporary folders to the history of every later
    // one. The runtime folder, which must be the user's alone, is the temporary folder itself.
    if (!keptFiles_.isValid()) throw std::runtime_error("No temporary folder for the tests' own files.");
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_DATA_HOME", "data"},
                                           {"XDG_STATE_HOME", "state"}}) {
        qputenv(variable, keptFiles_.filePath(folder).toLocal8Bit());
    }
    qputenv("XDG_RUNTIME_DIR", keptFiles_.path().toLocal8Bit());
    qInstallMessageHandler(printMessage);
    application_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    applyLook();
    computeOnOneThread();
}

}  // namespace brevak::test
