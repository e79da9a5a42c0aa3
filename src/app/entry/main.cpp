#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/modules.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/ui/launcher.h"
#include "platform/ui/look.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // reports reach a pipe or a log file as they are written
    const QApplication application(argc, argv);
    QApplication::setApplicationName("Brevak");
    QApplication::setQuitOnLastWindowClosed(false);
    brevak::applyLook();
    brevak::computeOnOneThread();
    const brevak::PageOpener pages;

    std::optional<std::filesystem::path> dataFile;
    if (argc > 1) dataFile = argv[1];

    brevak::Workspace workspace;
    auto& window = workspace.create<brevak::MainWindow>(brevak::modules());
    QObject::connect(&window, &QObject::destroyed, [] { QCoreApplication::exit(); });
    QTimer::singleShot(0, &window, [&] { window.start(dataFile); });
    return QApplication::exec();
}
