#include "support/windows/offscreen.h"

#include <iostream>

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
    qInstallMessageHandler(printMessage);
    application_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    applyLook();
    computeOnOneThread();
}

}  // namespace brevak::test
