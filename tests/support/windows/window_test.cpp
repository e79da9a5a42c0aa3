#include "support/windows/window_test.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace brevak::test {

PageViewer::PageViewer() {
    QDesktopServices::setUrlHandler("file", this, "open");
}

PageViewer::~PageViewer() {
    QDesktopServices::unsetUrlHandler("file");
}

void PageViewer::open(const QUrl& page) {
    opened.push_back(page.fileName().toStdString());
    EXPECT_TRUE(QFileInfo::exists(page.toLocalFile())) << opened.back() << " does not exist";
}

WindowTest::WindowTest() {
    std::filesystem::current_path(folder.path());
}

WindowTest::~WindowTest() {
    settle();
    EXPECT_THAT(user.messages(), testing::IsEmpty()) << "The test did not expect these messages.";
    EXPECT_EQ(user.dropUnusedAnswers(), 0U) << "No dialog asked for these answers.";
    std::filesystem::current_path(projectFolder_);
}

std::vector<std::string> WindowTest::datasetNames() const {
    std::vector<std::string> names;
    for (const Dataset& dataset : workspace.brevakdata) names.push_back(dataset.name);
    return names;
}

void WindowTest::meanwhile(std::function<void()> action) {
    QTimer::singleShot(0, std::move(action));
}

void WindowTest::closeProgressWindowOf(QWidget& window, const std::string& screenshot) {
    QTimer::singleShot(20, &window, [&window, screenshot] {
        auto* bar = window.findChild<QDialog*>("waitbar");
        if (!bar || !bar->isVisible()) return closeProgressWindowOf(window, screenshot);
        if (const QString folder = qEnvironmentVariable("BREVAK_SCREENSHOTS");
            !folder.isEmpty() && !screenshot.empty()) {
            QPixmap picture = window.grab();
            QPainter painter(&picture);
            const QPixmap shown = bar->grab();
            painter.drawPixmap((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2,
                               shown);
            painter.end();
            QDir().mkpath(folder);
            picture.save(folder + '/' + QString::fromStdString(screenshot) + ".png");
        }
        bar->close();
    });
}

std::vector<WindowTest::FailedSave> WindowTest::saveToUnwritableFiles(const Driver& window,
                                                                      const std::string& command,
                                                                      const std::string& name) {
    std::vector<FailedSave> saves;
    for (auto& [file, reason] : unwritableFiles(folder, name)) {
        user.answerFile(file);
        {
            const FullDisk fullDisk;
            window.press(command);
        }
        saves.push_back({std::move(file), std::move(reason), user.messages()});
    }
    return saves;
}

}  // namespace brevak::test
