#include <QApplication>
#include <gmock/gmock.h>

#include "platform/numeric/linear_algebra.h"
#include "platform/ui/look.h"

namespace {

/// Prints Qt's messages, except its remarks on what the offscreen platform cannot do.
void printMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (!message.startsWith("This plugin does not support")) std::cerr << message.toStdString() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(printMessage);
    const QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    brevak::applyLook();
    brevak::computeOnOneThread();
    return RUN_ALL_TESTS();
}
