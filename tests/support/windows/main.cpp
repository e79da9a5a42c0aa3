#include <gmock/gmock.h>

#include "support/windows/offscreen.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const brevak::test::OffscreenApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
