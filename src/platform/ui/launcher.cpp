#include "platform/ui/launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/ui/controls.h"

namespace brevak {

std::filesystem::path resourcePath(const std::filesystem::path& name) {
    const std::filesystem::path program = QCoreApplication::applicationDirPath().toStdString();
    // The build folder has share/ beside the program; an installation has it beside bin/.
    for (const std::filesystem::path& folder :
         {std::filesystem::path("."), program / "share/brevak", program / "../share/brevak"}) {
        const QFileInfo file(toText(folder / name));
        if (file.exists()) return file.canonicalFilePath().toStdString();
    }
    return name;
}

void openPage(const std::filesystem::path& name) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(toText(resourcePath(name))));
}

bool startProgram(const std::filesystem::path& name) {
    const QFileInfo program(toText(name));
    return program.isFile() && QProcess::startDetached(program.absoluteFilePath(), {});
}

}  // namespace brevak
