#pragma once

#include <QApplication>
#include <memory>

namespace brevak::test {

/// The application as the program sets it up, but with no display.
class OffscreenApplication {
public:
    OffscreenApplication(int& argc, char** argv);

private:
    std::unique_ptr<QApplication> application_;
};

}  // namespace brevak::test
