#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

namespace brevak::test {

/// The application as the program sets it up, but with no display, and with folders of its own for what the
/// program and its libraries keep between runs (the choosers' history, caches), which it removes at its end.
class OffscreenApplication {
public:
    OffscreenApplication(int& argc, char** argv);

private:
    QTemporaryDir keptFiles_;
    std::unique_ptr<QApplication> application_;
};

}  // namespace brevak::test
