#include <QApplication>
#include <gmock/gmock.h>

#include "platform/numeric/linear_algebra.h"
#include "platform/ui/look.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    brevak::applyLook();
    brevak::computeOnOneThread();
    return RUN_ALL_TESTS();
}
