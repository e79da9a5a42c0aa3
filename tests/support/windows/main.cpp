#include <gmock/gmock.h>

#include "platform/numeric/linear_algebra.h"
#include "support/windows/offscreen.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const brevak::test::OffscreenApplication application(argc, argv);
    // As the program begins: OpenBLAS keeps to the calling thread but inside the scopes that take the cores,
    // also where OPENBLAS_NUM_THREADS does not say so.
    brevak::computeOnOneThread();
    return RUN_ALL_TESTS();
}
