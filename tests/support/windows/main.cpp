#include <QApplication>
#include <gmock/gmock.h>

#include "platform/numeric/linear_algebra.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    brevak::computeOnOneThread();
    return RUN_ALL_TESTS();
}
